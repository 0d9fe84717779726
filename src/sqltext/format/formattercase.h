#pragma once

// Case changes of a word as it is copied: plain ASCII runs a few characters at a time.

#include <QtGlobal>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sqlformat {

#if !defined(__SSE2__)
// Four UTF-16 characters in one number: whether all are ASCII and none is "&".
inline bool plainAscii4(std::uint64_t chars)
{
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    if (chars & (0xFF80 * kLanes))
        return false;
    const std::uint64_t amp = chars ^ (u'&' * kLanes); // a lane of zero where "&" stood
    return ((amp - kLanes) & ~amp & (0x8000 * kLanes)) == 0;
}

// The same four ASCII characters with their letters turned to upper (or lower) case: a lane
// at or above the first letter and below the one after the last gets bit 5 flipped.
inline std::uint64_t otherCase4(std::uint64_t chars, bool upper)
{
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    const std::uint64_t first = upper ? 'a' : 'A';
    const std::uint64_t atFirst = chars + (0x80 - first) * kLanes;       // bit 7 set from the first
    const std::uint64_t pastLast = chars + (0x80 - first - 26) * kLanes; // ... and past the last
    const std::uint64_t letters = (atFirst ^ pastLast) & (0x80 * kLanes);
    return chars ^ (letters >> 2);
}
#endif

#if defined(__SSE2__)
// Eight UTF-16 characters: false unless all are ASCII and none is "&"; else their letters
// are turned to upper (or lower) case.
template <bool kUpper> inline bool caseAscii8(__m128i& chars)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(chars, _mm_set1_epi16(short(0xFF80))), zero);
    const __m128i amp = _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'&'));
    if (_mm_movemask_epi8(_mm_andnot_si128(amp, ascii)) != 0xFFFF)
        return false;
    const __m128i fromFirst = _mm_sub_epi16(chars, _mm_set1_epi16(kUpper ? u'a' : u'A'));
    const __m128i letter = _mm_cmpeq_epi16(_mm_subs_epu16(fromFirst, _mm_set1_epi16(25)), zero);
    chars = _mm_xor_si128(chars, _mm_and_si128(letter, _mm_set1_epi16(0x20)));
    return true;
}

// Copies and cases the word while it is plain ASCII without "&"; returns how far it got (n
// when all of it). Pieces overlap rather than run past the word: casing the same character
// twice gives the same.
template <bool kUpper> inline qsizetype caseAsciiWord(char16_t* to, const char16_t* from, qsizetype n)
{
    if (n >= 8) {
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            if (!caseAscii8<kUpper>(chars))
                return i;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), chars);
        }
        if (i < n) {
            __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 8));
            if (!caseAscii8<kUpper>(chars))
                return i;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 8), chars);
        }
        return n;
    }
    if (n >= 4) {
        // The first four and the last four in one register.
        __m128i chars = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + n - 4)));
        if (!caseAscii8<kUpper>(chars))
            return 0;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), chars);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + n - 4), _mm_unpackhi_epi64(chars, chars));
        return n;
    }
    if (n >= 2) {
        // The first two and the last two.
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + n - 2, sizeof tail);
        __m128i chars = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(head)), _mm_cvtsi32_si128(int(tail)));
        if (!caseAscii8<kUpper>(chars))
            return 0;
        head = std::uint32_t(_mm_cvtsi128_si32(chars));
        tail = std::uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(chars, 4)));
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + n - 2, &tail, sizeof tail);
        return n;
    }
    return 0;
}
#endif

// The rest of a word from `i` on, in place: substitutions kept, other letters cased where the
// case change is one for one.
void caseRest(char16_t* data, qsizetype i, qsizetype n, bool upper);

} // namespace sqlformat
