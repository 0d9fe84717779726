#include "common/qzsub.h"

#include "common/qzdatetime.h"
#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "platform/folders/folders.h"
#include "sqltext/lexer/sqllexer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

bool isTrimmedWhiteSpace(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char(' ');
}

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QString TrimEnds(const QString& text, bool (*trimmed)(QChar))
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmed(text.at(begin)))
        ++begin;
    while (end > begin && trimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// One quoted name and nothing else: "..." with every inner quote doubled.
bool isWellFormedQuotedName(const QString& name)
{
    if (name.size() < 3 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return false;
    const qsizetype end = name.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        if (name.at(i) == QLatin1Char('"')) {
            if (i + 1 >= end || name.at(i + 1) != QLatin1Char('"'))
                return false;
            ++i;
        }
    }
    return true;
}

bool isNameCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c) || QChar::category(c) == QChar::Number_DecimalDigit ||
           c == U'_' || c == U'$' || c == U'#';
}

// Whether the name, written bare, would not name itself: lower case (or blanks at the ends),
// a character other than a letter of any script, a digit, "_", "$" or "#" (a "." included,
// which would make it two names), a first character that is not a letter, or a reserved word.
bool needsQuotesAsUnquotedName(const QString& name)
{
    if (TrimBlanksAndControls(name) != name.toUpper() || AppOption.UseLowerName)
        return true;
    bool first = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        if (!isNameCharacter(c))
            return true;
        if (first && !QChar::isLetter(c))
            return true;
        first = false;
    }
    return IsSqlReservedWord(name);
}

bool holdsSeparator(const QString& name)
{
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'(':
        case u')':
        case u'（':
        case u'）':
        case u' ':
        case u'@':
        case u'=':
            return true;
        default:
            break;
        }
    }
    return false;
}

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Halfwidth katakana U+FF66..U+FF9D in order, as fullwidth katakana.
constexpr char16_t kFullKatakana[] = u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネ"
                                     u"ノハヒフヘホマミムメモヤユヨラリルレロワン";

struct WidthPair
{
    char16_t half;
    char16_t full;
};

constexpr WidthPair kSymbolPairs[] = {
    {u'\u00A2', u'\uFFE0'}, {u'\u00A3', u'\uFFE1'}, {u'\u00AC', u'\uFFE2'}, {u'\u00AF', u'\uFFE3'},
    {u'\u00A6', u'\uFFE4'}, {u'\u00A5', u'\uFFE5'}, {u'\u20A9', u'\uFFE6'}, {u'\uFFE8', u'\u2502'},
    {u'\uFFE9', u'\u2190'}, {u'\uFFEA', u'\u2191'}, {u'\uFFEB', u'\u2192'}, {u'\uFFEC', u'\u2193'},
    {u'\uFFED', u'\u25A0'}, {u'\uFFEE', u'\u25CB'}, {u'\uFF61', u'\u3002'}, {u'\uFF62', u'\u300C'},
    {u'\uFF63', u'\u300D'}, {u'\uFF64', u'\u3001'}, {u'\uFF65', u'\u30FB'}, {u'\uFF9E', u'\u309B'},
    {u'\uFF9F', u'\u309C'},
};

char16_t fullKatakanaOf(char16_t half)
{
    if (half >= 0xFF66 && half <= 0xFF9D)
        return kFullKatakana[half - 0xFF66];
    return 0;
}

// Fullwidth katakana with a voiced (1) or semi-voiced (2) mark: its plain form.
char16_t unvoicedKatakana(char16_t full, int* mark)
{
    *mark = 0;
    if (full == u'ヴ') {
        *mark = 1;
        return u'ウ';
    }
    if (full == u'ヷ') {
        *mark = 1;
        return u'ワ';
    }
    if (full == u'ヺ') {
        *mark = 1;
        return u'ヲ';
    }
    // ガ..ド pair with カ..ト one code point below; バ/パ..ボ/ポ follow ハ..ホ.
    if ((full >= u'ガ' && full <= u'ヂ' && (full - u'ガ') % 2 == 0)) {
        *mark = 1;
        return static_cast<char16_t>(full - 1);
    }
    if (full == u'ヅ' || full == u'デ' || full == u'ド') {
        *mark = 1;
        return static_cast<char16_t>(full - 1);
    }
    if (full >= u'バ' && full <= u'ポ') {
        const int offset = (full - u'ハ') % 3;
        if (offset != 0) {
            *mark = offset;
            return static_cast<char16_t>(full - offset);
        }
    }
    return full;
}

// The voiced (mark 1) or semi-voiced (mark 2) form of a fullwidth katakana, or 0.
char16_t voicedKatakana(char16_t full, int mark)
{
    if (mark == 1) {
        if (full == u'ウ')
            return u'ヴ';
        if (full == u'ワ')
            return u'ヷ';
        if (full == u'ヲ')
            return u'ヺ';
        if ((full >= u'カ' && full <= u'チ' && (full - u'カ') % 2 == 0) || full == u'ツ' || full == u'テ' ||
            full == u'ト')
            return static_cast<char16_t>(full + 1);
    }
    if (full >= u'ハ' && full <= u'ホ' && (full - u'ハ') % 3 == 0)
        return static_cast<char16_t>(full + mark);
    return 0;
}

QString fieldText(const QVariant& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return value.toString();
}

bool isNullField(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// A field that is a number above 0.
bool isPositiveNumber(const QVariant& value)
{
    if (isNullField(value))
        return false;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && d > 0;
}

// A minimal INI file: sections with their keys in file order.
struct IniFile
{
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    QList<Section> sections;

    static IniFile parse(const QStringList& lines)
    {
        IniFile ini;
        Section* current = nullptr;
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                ini.sections.append({line.mid(1, line.size() - 2), {}});
                current = &ini.sections.last();
            } else if (current && !line.isEmpty() && !line.startsWith(QLatin1Char(';'))) {
                const qsizetype eq = raw.indexOf(QLatin1Char('='));
                if (eq > 0)
                    current->values.append({raw.left(eq).trimmed(), raw.mid(eq + 1)});
            }
        }
        return ini;
    }

    QStringList lines() const
    {
        QStringList out;
        for (const Section& s : sections) {
            out << QLatin1Char('[') + s.name + QLatin1Char(']');
            for (const auto& kv : s.values)
                out << kv.first + QLatin1Char('=') + kv.second;
            out << QString();
        }
        return out;
    }

    Section& section(const QString& name)
    {
        for (Section& s : sections) {
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return s;
        }
        sections.append({name, {}});
        return sections.last();
    }

    const QString* find(const QString& sectionName, const QString& key) const
    {
        for (const Section& s : sections) {
            if (s.name.compare(sectionName, Qt::CaseInsensitive) != 0)
                continue;
            for (const auto& kv : s.values) {
                if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
                    return &kv.second;
            }
        }
        return nullptr;
    }

    QString value(const QString& sectionName, const QString& key) const
    {
        const QString* found = find(sectionName, key);
        return found ? *found : QString();
    }

    void setValue(const QString& sectionName, const QString& key, const QString& value)
    {
        Section& s = section(sectionName);
        for (auto& kv : s.values) {
            if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
                kv.second = value;
                return;
            }
        }
        s.values.append({key, value});
    }

    void removeKeysStartingWith(const QString& sectionName, const QString& prefix)
    {
        Section& s = section(sectionName);
        s.values.removeIf([&](const auto& kv) { return kv.first.startsWith(prefix, Qt::CaseInsensitive); });
    }
};

const QString kWhereSection = QStringLiteral("WHERE");
constexpr int kWhereHistorySize = 20;

QString workFolder()
{
    QString dir = AppOption.TempDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString whereHistoryPath(const QString& owner, const QString& objectName)
{
    return workFolder() + CleanFileName(owner + QLatin1Char('.') + objectName + QStringLiteral(".ini"));
}

QString historyKey(int i)
{
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

// A condition of several lines keeps its first line under its own key, so that the file
// stays an ordinary INI file, and each further line under the key followed by "." and the
// line's number ("00.1", "00.2", ...). Flattening the lines instead would turn everything
// after a "--" comment into comment.
QString continuationKey(const QString& key, int line)
{
    return key + QLatin1Char('.') + QString::number(line);
}

QString readCondition(const IniFile& ini, const QString& key)
{
    QString condition = ini.value(kWhereSection, key);
    for (int line = 1;; ++line) {
        const QString* more = ini.find(kWhereSection, continuationKey(key, line));
        if (!more)
            return condition;
        condition += QLatin1Char('\n') + *more;
    }
}

void writeCondition(IniFile& ini, const QString& key, QString condition)
{
    condition.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    condition.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = condition.split(QLatin1Char('\n'));
    ini.setValue(kWhereSection, key, lines.first());
    ini.removeKeysStartingWith(kWhereSection, key + QLatin1Char('.'));
    for (qsizetype line = 1; line < lines.size(); ++line)
        ini.setValue(kWhereSection, continuationKey(key, static_cast<int>(line)), lines.at(line));
}

} // namespace

// A plain name goes bare: upper case, letters of any script, digits, "_", "$" and "#", a
// letter first, not a reserved word. Anything else is quoted, a "." included: it belongs to
// the one name (a qualified name is built from its parts).
QString QuoteIdentifier(const QString& name)
{
    bool quote = false;
    if (!isWellFormedQuotedName(name))
        quote = needsQuotesAsUnquotedName(name);
    if (!quote)
        quote = holdsSeparator(name);
    if (!quote)
        return name;
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString NameAsHeld(const QString& name)
{
    // QuoteIdentifier quotes again a quoted name that holds a separator: its quotes belong to it.
    if (!isWellFormedQuotedName(name) || holdsSeparator(name))
        return name;
    QString inner = name.mid(1, name.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

QString QuoteLinkName(const QString& name)
{
    QString quoted;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name.at(i) != QLatin1Char('.') && name.at(i) != QLatin1Char('@'))
            continue;
        quoted += QuoteIdentifier(name.mid(start, i - start));
        if (i < name.size())
            quoted += name.at(i);
        start = i + 1;
    }
    return quoted;
}

QString QuoteLiteral(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString TrimWhiteSpace(const QString& text)
{
    return TrimEnds(text, isTrimmedWhiteSpace);
}

QString TrimBlanksAndControls(const QString& text)
{
    return TrimEnds(text, isBlankOrControl);
}

bool IsBlankPassword(const QString& password)
{
    return TrimBlanksAndControls(password).isEmpty();
}

bool IsValidPassword(const QString& password)
{
    return !password.contains(QLatin1Char('"'));
}

QString CopyRange(const QString& text, int first, int last)
{
    const int count = last - first + 1;
    if (count <= 0)
        return {};
    return text.mid(qMax(first, 1) - 1, count);
}

bool StrInArray(const QString& text, const QStringList& array)
{
    return array.contains(text, Qt::CaseSensitive);
}

bool ContainsAnyStr(const QString& text, const QStringList& array, bool exact)
{
    if (exact)
        return StrInArray(text, array);
    for (const QString& item : array) {
        if (!item.isEmpty() && text.contains(item, Qt::CaseSensitive))
            return true;
    }
    return false;
}

int AnsiPosEx(const QByteArray& sub, const QByteArray& text, int offset)
{
    if (sub.isEmpty() || text.isEmpty() || offset < 1 || offset > text.size())
        return 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text.at(i));
        if (i + 1 >= offset && QByteArrayView(text).sliced(i).startsWith(sub))
            return static_cast<int>(i + 1);
        i += (isLeadByte(b) && i + 1 < text.size()) ? 2 : 1;
    }
    return 0;
}

int GetByteWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        width += ((u >= 0x20 && u <= 0x7E) || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
    }
    return width;
}

QString UnicodeToHex(const QString& text, int byteCount)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    if (byteCount >= 0) {
        if (bytes.size() > byteCount)
            bytes.truncate(byteCount);
        else
            bytes.append(QByteArray(byteCount - bytes.size(), '\0'));
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString ToFullWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u' ') {
            out.append(QChar(0x3000));
        } else if (c >= 0x21 && c <= 0x7E) {
            out.append(QChar(static_cast<char16_t>(c - 0x21 + 0xFF01)));
        } else if (const char16_t kana = fullKatakanaOf(c)) {
            // A following halfwidth (semi-)voiced mark joins the letter where such a letter exists.
            const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
            const int mark = next == 0xFF9E ? 1 : next == 0xFF9F ? 2 : 0;
            const char16_t voiced = mark ? voicedKatakana(kana, mark) : 0;
            if (voiced) {
                out.append(QChar(voiced));
                ++i;
            } else {
                out.append(QChar(kana));
            }
        } else {
            char16_t mapped = c;
            for (const WidthPair& p : kSymbolPairs) {
                if (p.half == c) {
                    mapped = p.full;
                    break;
                }
            }
            out.append(QChar(mapped));
        }
    }
    return out;
}

QString ToHalfWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == 0x3000) {
            out.append(QLatin1Char(' '));
            continue;
        }
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out.append(QChar(static_cast<char16_t>(c - 0xFF01 + 0x21)));
            continue;
        }
        if (c == 0x3099 || c == 0x309A) {
            out.append(QChar(c == 0x3099 ? 0xFF9E : 0xFF9F));
            continue;
        }
        int mark = 0;
        const char16_t plain = unvoicedKatakana(c, &mark);
        bool done = false;
        for (char16_t h = 0xFF66; h <= 0xFF9D; ++h) {
            if (kFullKatakana[h - 0xFF66] == plain) {
                out.append(QChar(h));
                if (mark)
                    out.append(QChar(mark == 1 ? 0xFF9E : 0xFF9F));
                done = true;
                break;
            }
        }
        if (done)
            continue;
        char16_t mapped = c;
        for (const WidthPair& p : kSymbolPairs) {
            if (p.full == c) {
                mapped = p.half;
                break;
            }
        }
        out.append(QChar(mapped));
    }
    return out;
}

QString FormatColumnSize(const QString& dataType, const QVariant& dataLength, const QVariant& dataPrecision,
                         const QVariant& dataScale, const QVariant& charLength, const QString& charUsed,
                         const QString& semantics)
{
    if (dataType == QLatin1String("CHAR") || dataType == QLatin1String("VARCHAR2") ||
        dataType == QLatin1String("NCHAR") || dataType == QLatin1String("NVARCHAR2")) {
        QString size = isPositiveNumber(charLength) ? fieldText(charLength) : fieldText(dataLength);
        if (dataType == QLatin1String("CHAR") || dataType == QLatin1String("VARCHAR2")) {
            if (charUsed == QLatin1String("C") && semantics == QLatin1String("BYTE"))
                size += QStringLiteral(" CHAR");
            else if (charUsed == QLatin1String("B") && semantics == QLatin1String("CHAR"))
                size += QStringLiteral(" BYTE");
        }
        return size;
    }
    if (dataType == QLatin1String("FLOAT") || dataType == QLatin1String("NUMBER") ||
        dataType == QLatin1String("RAW")) {
        if (!isNullField(dataPrecision) && !isNullField(dataScale))
            return fieldText(dataPrecision) + QLatin1Char(',') + fieldText(dataScale);
        if (!isNullField(dataPrecision))
            return fieldText(dataPrecision);
        if (dataType == QLatin1String("RAW"))
            return fieldText(dataLength);
        return {};
    }
    return {};
}

double VarToFloatDef(const QVariant& value, double defaultValue)
{
    if (!value.isValid())
        return 0;
    if (value.isNull())
        return defaultValue;
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? d : defaultValue;
    }
    if (value.metaType().id() == QMetaType::QDateTime)
        return ToTDateTime(value.toDateTime());
    if (value.metaType().id() == QMetaType::QDate)
        return ToTDateTime(value.toDate().startOfDay());
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : defaultValue;
}

int VarToIntDef(const QVariant& value, int defaultValue)
{
    if (!value.isValid())
        return 0;
    if (value.isNull())
        return defaultValue;
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const int i = value.toString().trimmed().toInt(&ok);
        return ok ? i : defaultValue;
    }
    bool ok = false;
    const double d = VarToFloatDef(value, std::numeric_limits<double>::quiet_NaN());
    ok = std::isfinite(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
    // Halves round to even, as the original conversion does.
    return ok ? static_cast<int>(std::nearbyint(d)) : defaultValue;
}

TDateTime VarToDateTimeDef(const QVariant& value, TDateTime defaultValue)
{
    if (!value.isValid())
        return 0;
    if (value.isNull())
        return defaultValue;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? ToTDateTime(value.toDateTime()) : defaultValue;
    case QMetaType::QDate:
        return value.toDate().isValid() ? ToTDateTime(value.toDate().startOfDay()) : defaultValue;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        for (const QString& format : {QStringLiteral("yyyy/MM/dd HH:mm:ss"), QStringLiteral("yyyy/MM/dd"),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
            const QDateTime dt = QDateTime::fromString(text, format);
            if (dt.isValid())
                return ToTDateTime(dt);
        }
        return defaultValue;
    }
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? d : defaultValue;
    }
    }
}

void LoadWhereHistory(const QString& owner, const QString& objectName, QStringList& list)
{
    list.clear();
    if (objectName.isEmpty())
        return;
    Folders::ensurePrivateDir(workFolder());
    const QString path = whereHistoryPath(owner, objectName);
    if (!QFile::exists(path))
        return;
    IniFile ini;
    try {
        ini = IniFile::parse(LoadLinesFromFile(path, GetFileEncoding()));
    } catch (const ETextFileError&) {
        return;
    }
    for (int i = 0; i < kWhereHistorySize; ++i) {
        const QString condition = readCondition(ini, historyKey(i));
        if (!condition.isEmpty())
            list.append(condition);
    }
}

void SaveWhereHistory(const QString& owner, const QString& objectName, const QStringList& list)
{
    Folders::ensurePrivateDir(workFolder());
    const QString path = whereHistoryPath(owner, objectName);
    IniFile ini;
    if (QFile::exists(path))
        ini = IniFile::parse(LoadLinesFromFile(path, GetFileEncoding()));
    const qsizetype count = qMin<qsizetype>(list.size(), kWhereHistorySize);
    for (qsizetype i = 0; i < count; ++i)
        writeCondition(ini, historyKey(static_cast<int>(i)), list.at(i));
    SaveLinesToFile(ini.lines(), path, GetFileEncoding(), true, SavedFileAccess::OwnerOnly);
}

bool SQLLogFileContains(const QString& fileName, const QString& text)
{
    const QString needle = text.toUpper();
    try {
        const QStringList lines = LoadLinesFromFile(workFolder() + fileName, GetFileEncoding());
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.toUpper().contains(needle); });
    } catch (const ETextFileError&) {
        return false;
    }
}

QString GetUniqueFileName(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    // The extension is taken from the file name only, never from a folder name.
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExt = dot > slash;
    const QString stem = hasExt ? fileName.left(dot) : fileName;
    const QString ext = hasExt ? fileName.mid(dot) : QString();
    for (int counter = 1;; ++counter) {
        const QString candidate = stem + QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0')) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void RemoveEmptyLines(QStringList& lines)
{
    if (ScriptOption.NullLine)
        lines.removeAll(QString());
}

QString AddTrailingBackslash(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return {};
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator()))
        return path;
    return path + QLatin1Char('/');
}

QString CleanFileName(const QString& text)
{
    QString out = text;
    for (const QChar c : {u'/', u'*', u'?', u'\\', u':', u'<', u'>', u'"', u'|'})
        out.remove(c);
    return out;
}

bool HasKnownFileExt(const QString& fileName)
{
    static const QStringList known = {
        QStringLiteral(".doc"),   QStringLiteral(".docx"), QStringLiteral(".docm"),  QStringLiteral(".xls"),
        QStringLiteral(".xlsx"),  QStringLiteral(".xlsm"), QStringLiteral(".ppt"),   QStringLiteral(".pptx"),
        QStringLiteral(".pptm"),  QStringLiteral(".mdb"),  QStringLiteral(".accdb"), QStringLiteral(".txt"),
        QStringLiteral(".pdf"),   QStringLiteral(".csv"),  QStringLiteral(".html"),  QStringLiteral(".htm"),
        QStringLiteral(".asp"),   QStringLiteral(".xml"),  QStringLiteral(".css"),   QStringLiteral(".wav"),
        QStringLiteral(".wma"),   QStringLiteral(".mp3"),  QStringLiteral(".ogg"),   QStringLiteral(".m4a"),
        QStringLiteral(".cda"),   QStringLiteral(".bmp"),  QStringLiteral(".gif"),   QStringLiteral(".jpeg"),
        QStringLiteral(".jpg"),   QStringLiteral(".tiff"), QStringLiteral(".tif"),   QStringLiteral(".png"),
        QStringLiteral(".wmv"),   QStringLiteral(".avi"),  QStringLiteral(".mpeg"),  QStringLiteral(".mpg"),
        QStringLiteral(".vob"),   QStringLiteral(".ogm"),  QStringLiteral(".mov"),   QStringLiteral(".rm"),
        QStringLiteral(".divx"),  QStringLiteral(".lzh"),  QStringLiteral(".zip"),   QStringLiteral(".exe"),
        QStringLiteral(".com"),   QStringLiteral(".bat"),  QStringLiteral(".dll"),   QStringLiteral(".ini"),
        QStringLiteral(".sql"),   QStringLiteral(".dmp"),  QStringLiteral(".log"),   QStringLiteral(".lst"),
        QStringLiteral(".qzmcr"),
    };
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return known.contains(name.mid(dot).toLower());
}

QString MakeQualifiedName(const QString& owner, const QString& name, bool quote)
{
    if (name.trimmed().isEmpty())
        return {};
    const QString namePart = quote ? QuoteIdentifier(name) : name;
    if (owner.trimmed().isEmpty())
        return namePart;
    return (quote ? QuoteIdentifier(owner) : owner) + QLatin1Char('.') + namePart;
}

bool IsIntegerStr(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        const bool ok = base == 10
                            ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                            : (c.unicode() < 0x80 && std::isxdigit(static_cast<unsigned char>(c.toLatin1())));
        if (!ok)
            return false;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16)
        return magnitude <= 0xFFFFFFFFull; // hex literals may set the sign bit
    return negative ? magnitude <= 2147483648ull : magnitude <= 2147483647ull;
}

bool TestWindowsVersion(bool flag)
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() != QOperatingSystemVersion::Windows)
        return flag;
    return flag ? os.majorVersion() >= 6 : os.majorVersion() == 6;
}
