#pragma once
// Lookup of a word in a small table of upper-case ASCII keywords, without regard to case.

#include <QStringView>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// Words of 2 to 12 plain ASCII letters packed into one number, five bits a letter, without
// regard to case: equal words give equal keys. Anything else gives 0.
constexpr std::uint64_t kKeywordLongest = 12;

template <class Char> constexpr std::uint64_t PackKeyword(const Char* text, std::size_t length)
{
    if (length < 2 || length > kKeywordLongest)
        return 0;
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Clearing bit 5 makes a lower-case ASCII letter upper case; nothing else lands on A-Z.
        const std::uint32_t upper = std::uint32_t(text[i]) & ~std::uint32_t(0x20);
        if (upper - 'A' >= 26u)
            return 0;
        key = (key << 5) | (upper - 'A' + 1);
    }
    return key;
}

// A hash index over a table of entries with a `text` member (upper-case ASCII letters), built
// at compile time: a lookup packs the word, hashes the key and compares one or two slots.
template <class Entry, std::size_t N> class KeywordIndex
{
public:
    constexpr explicit KeywordIndex(const Entry (&table)[N])
        : m_table(table)
    {
        m_slots.fill(-1);
        for (std::size_t i = 0; i < N; ++i) {
            std::size_t length = 0;
            while (table[i].text[length] != 0)
                ++length;
            m_longest = length > m_longest ? length : m_longest;
            const std::uint64_t key = PackKeyword(table[i].text, length);
            if (key == 0)
                throw "a keyword is 2 to 12 ASCII letters"; // stops the compilation
            m_firstLetters[length] |= 1u << letterIndex(table[i].text[0]);
            m_lastLetters[length] |= 1u << letterIndex(table[i].text[length - 1]);
            std::size_t slot = slotOf(key);
            while (m_slots[slot] >= 0) {
                if (m_keys[slot] == key)
                    throw "a keyword stands twice in the table";
                slot = (slot + 1) & (kSlots - 1);
            }
            m_slots[slot] = static_cast<std::int16_t>(i);
            m_keys[slot] = key;
        }
    }

    // The entry whose keyword is `word`, or null.
    const Entry* find(QStringView word) const
    {
        const std::size_t length = std::size_t(word.size());
        if (length > m_longest || length < 2)
            return nullptr;
        // Most names: no keyword of their length begins and ends with their letters.
        const char16_t* text = word.utf16();
        const std::uint32_t first = letterIndex(text[0]);
        const std::uint32_t last = letterIndex(text[length - 1]);
        if (first >= 26 || last >= 26 ||
            ((m_firstLetters[length] >> first) & (m_lastLetters[length] >> last) & 1) == 0)
            return nullptr;
        const std::uint64_t key = PackKeyword(text, length);
        if (key == 0)
            return nullptr;
        for (std::size_t slot = slotOf(key); m_slots[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
            if (m_keys[slot] == key)
                return &m_table[m_slots[slot]];
        }
        return nullptr;
    }

private:
    static constexpr std::size_t kSlots = std::bit_ceil(N * 4);
    static constexpr int kShift = 64 - std::countr_zero(kSlots);

    // 0 to 25 for an ASCII letter of either case, 26 or more for anything else.
    template <class Char> static constexpr std::uint32_t letterIndex(Char c)
    {
        return (std::uint32_t(c) & ~std::uint32_t(0x20)) - 'A';
    }

    static constexpr std::size_t slotOf(std::uint64_t key)
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> kShift);
    }

    const Entry* m_table;
    std::size_t m_longest = 0;
    std::array<std::uint32_t, kKeywordLongest + 1> m_firstLetters{}; // by length: bit 0 for A ...
    std::array<std::uint32_t, kKeywordLongest + 1> m_lastLetters{};
    std::array<std::int16_t, kSlots> m_slots{};
    std::array<std::uint64_t, kSlots> m_keys{};
};
