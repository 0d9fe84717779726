#include "common/qzpassword.h"

#include <QRandomGenerator>

namespace {

constexpr char kAlphabet[17] = "K7mQ2xZp9RaW4tBf";
constexpr int kPaddedLength = 64;

char alphabetAt(int position)
{
    return kAlphabet[((position % 16) + 16) % 16];
}

int alphabetPosition(char c)
{
    for (int i = 0; i < 16; ++i) {
        if (kAlphabet[i] == c)
            return i;
    }
    return -1;
}

char randomAlphabetChar()
{
    return kAlphabet[QRandomGenerator::global()->bounded(16)];
}

} // namespace

QByteArray ScramblePassword(const QByteArray& password)
{
    if (password.isEmpty())
        return {};
    QByteArray padded = password;
    if (padded.size() < kPaddedLength)
        padded.append(QByteArray(kPaddedLength - padded.size(), ' '));

    const int k = QRandomGenerator::global()->bounded(1, 17);
    QByteArray left;
    QByteArray right;
    left.reserve(padded.size());
    right.reserve(padded.size());
    for (qsizetype n = 0; n < padded.size(); ++n) {
        const int i = static_cast<int>(n) + 1;
        const auto byte = static_cast<unsigned char>(padded.at(n));
        left.prepend(alphabetAt((byte >> 4) + k + i));
        right.append(alphabetAt((byte & 0x0F) + k + i));
    }
    QByteArray result;
    result.reserve(2 * padded.size() + 4);
    result.append(randomAlphabetChar());
    result.append(left);
    result.append(alphabetAt(k - 1));
    result.append(randomAlphabetChar());
    result.append(right);
    result.append(randomAlphabetChar());
    return result;
}

QByteArray UnscramblePassword(const QByteArray& scrambled)
{
    if (scrambled.size() < 6)
        return {};
    const qsizetype half = scrambled.size() / 2;
    const int kPosition = alphabetPosition(scrambled.at(half - 1));
    if (kPosition < 0)
        return {};
    const int k = kPosition + 1;
    QByteArray bytes;
    bytes.reserve(half);
    for (qsizetype i = 1; i <= half - 2; ++i) {
        const int p = alphabetPosition(scrambled.at(half - i - 1));
        const int q = alphabetPosition(scrambled.at(half + i));
        if (p < 0 || q < 0)
            return {};
        const int high = (((p - k - static_cast<int>(i)) % 16) + 16) % 16;
        const int low = (((q - k - static_cast<int>(i)) % 16) + 16) % 16;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes.at(begin)) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes.at(end - 1)) <= 0x20)
        --end;
    return bytes.mid(begin, end - begin);
}
