// The data frame's output of its whole result on the sample database: the CSV quoting modes
// and encodings byte by byte, the clipboard text, Excel workbooks read back by openpyxl,
// Escape in the middle of an output and a file that cannot be written.

#include "platform/db/sampletestenv.h"

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "grid/fcsvsql.h"
#include "grid/fxlssql.h"
#include "grid/rdata.h"
#include "grid/rdataoutput.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class OutputHost : public IDataFrameHost
{
public:
    TDataHostKind DataHostKind() const override { return kind; }
    QList<TDataHostColumn> ColumnFacts() const override { return columns; }
    IObjectWindow* ObjectWindow() const override { return nullptr; }
    void ReloadData() override { ++reloads; }

    TDataHostKind kind = TDataHostKind::SQLWindow;
    QList<TDataHostColumn> columns;
    int reloads = 0;
};

// Fills the CSV dialog as a user would and presses its start button.
struct CsvChoice
{
    QString file;
    int quotation = 0;
    int titles = 0;
    int encoding = 2;
    int lineBreak = 0;
};

struct XlsChoice
{
    QString file;
    QString sheet;
    QString form;
    int direction = 0;
    int titles = 0;
    int column = 0;
    QString row = QStringLiteral("1");
};

class DataOutput : public dbtest::SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE ITEM (NAME VARCHAR2(40), QTY NUMBER(8,2), MEMO CLOB, BIN RAW(4))");
        exec("INSERT INTO ITEM VALUES ('plain', 12, 'long text', HEXTORAW('0AFF'))");
        exec("INSERT INTO ITEM VALUES ('a b', 1.5, NULL, NULL)");
        exec("INSERT INTO ITEM VALUES ('say \"hi\", ok', NULL, 'x', NULL)");
        exec("INSERT INTO ITEM VALUES (NULL, 0, NULL, NULL)");
        exec("COMMIT");
        saved = AppOption;
        AppOption.PasteDialog = false;
        AppOption.PasteCompDialog = true;
        AppOption.PasteTitle = tmColumnName;
        AppOption.PasteColumn = 0;
        AppOption.CSVDir = work.path() + u'/';
        AppOption.ExcelDir = work.path() + u'/';
        AppOption.ExcelDialog = false;
        AppOption.ExcelExt = QStringLiteral(".XLSX");
        AppOption.Encoding = 2;
        previous = SetPrompter([this](QDialog& dialog) { return prompt(dialog); });
    }
    void TearDown() override
    {
        frame.reset();
        SetPrompter(previous);
        AppOption = saved;
        SampleFixture::TearDown();
    }

    int prompt(QDialog& dialog)
    {
        if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
            messages << box->text();
            icons << box->iconKind();
            if (onQuestion && box->text().contains(QStringLiteral("はすでに存在します")))
                std::exchange(onQuestion, {})();
            return IDYES;
        }
        if (auto* csv = qobject_cast<TfrmCSVSQL*>(&dialog)) {
            csv->txtSaveFile()->setText(csvChoice.file);
            csv->rdoQuotation()->button(csvChoice.quotation)->setChecked(true);
            csv->rdoTitleIndex()->button(csvChoice.titles)->setChecked(true);
            csv->cmbEncoding()->setCurrentIndex(csvChoice.encoding);
            csv->cmbLineBreak()->setCurrentIndex(csvChoice.lineBreak);
            QTest::mouseClick(csv->btnOk(), Qt::LeftButton);
            return dialog.result();
        }
        if (auto* xls = qobject_cast<TfrmXlsSQL*>(&dialog)) {
            xls->txtSaveFile()->setText(xlsChoice.file);
            xls->txtSheet()->setText(xlsChoice.sheet);
            xls->txtFormFile()->setText(xlsChoice.form);
            xls->rdoExcel()->button(xlsChoice.direction)->setChecked(true);
            xls->rdoExcelTitle()->button(xlsChoice.titles)->setChecked(true);
            xls->cmbColumn()->setCurrentIndex(xlsChoice.column);
            xls->txtRow()->setText(xlsChoice.row);
            QTest::mouseClick(xls->btnOk(), Qt::LeftButton);
            return dialog.result();
        }
        return int(QDialog::Rejected);
    }

    void open(const QString& sql, TDataHostKind kind = TDataHostKind::SQLWindow)
    {
        host.kind = kind;
        frame = std::make_unique<TfraData>(&host);
        frame->qryData().setConnection(main.get());
        frame->setTableName(QStringLiteral("SCOTT.ITEM"));
        frame->resize(600, 300);
        frame->show();
        frame->setSQL(sql);
        frame->Prepare();
        frame->Open();
    }

    QByteArray csv(const CsvChoice& choice)
    {
        csvChoice = choice;
        QTest::mouseClick(frame->btnCSV(), Qt::LeftButton);
        QFile file(choice.file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    // The cells of every sheet as openpyxl reads them: {"sheet": [[row, column, value], ...]}.
    QJsonObject readBack(const QString& path)
    {
        const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "book = openpyxl.load_workbook(sys.argv[1])\n"
            "out = {'_active': book.active.title}\n"
            "for sheet in book.worksheets:\n"
            "    cells = []\n"
            "    for row in sheet.iter_rows():\n"
            "        for c in row:\n"
            "            if c.value is not None:\n"
            "                cells.append([c.row, c.column, c.value if isinstance(c.value, (int, float, str))"
            " else str(c.value), c.number_format])\n"
            "    out[sheet.title] = cells\n"
            "print(json.dumps(out))\n");
        QProcess python;
        python.start(QStringLiteral(QS_PYTHON), {QStringLiteral("-c"), script, path});
        python.waitForFinished(60000);
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
    // "row,column=value@format" per cell.
    static QStringList cells(const QJsonObject& book, const QString& sheet)
    {
        QStringList list;
        for (const QJsonValue& cell : book.value(sheet).toArray()) {
            const QJsonArray c = cell.toArray();
            const QJsonValue v = c.at(2);
            list << QStringLiteral("%1,%2=%3@%4")
                        .arg(c.at(0).toInt())
                        .arg(c.at(1).toInt())
                        .arg(v.isString() ? v.toString() : QString::number(v.toDouble()))
                        .arg(c.at(3).toString());
        }
        return list;
    }

    QTemporaryDir work;
    TqzOption saved;
    TqzPrompter previous;
    OutputHost host;
    std::unique_ptr<TfraData> frame;
    QStringList messages;
    QList<TqzMessageDialog::Icon> icons;
    CsvChoice csvChoice;
    XlsChoice xlsChoice;
    std::function<void()> onQuestion; // runs once when asked whether to overwrite
};

const char* const kItems = "SELECT NAME, QTY, MEMO, BIN FROM ITEM ORDER BY QTY NULLS FIRST";

// --- values -----------------------------------------------------------------------------------

TEST(DataOutputValues, CsvQuotingByModeAndContent)
{
    struct Case
    {
        QString text;
        bool stringField;
        QString all, strings, needed;
    };
    const QString ideographic = QStringLiteral("a\u3000b");
    const QString quotedIdeographic = QStringLiteral("\"a\u3000b\"");
    const Case cases[] = {
        {"12", false, "\"12\"", "12", "12"},
        {"", false, "\"\"", "", ""},
        {"", true, "\"\"", "\"\"", ""},
        {"plain", true, "\"plain\"", "\"plain\"", "plain"},
        {"a b", true, "\"a b\"", "\"a b\"", "\"a b\""},
        {"a\tb", true, "\"a\tb\"", "\"a\tb\"", "\"a\tb\""},
        {"1,5", false, "\"1,5\"", "1,5", "\"1,5\""},
        {"say \"hi\"", true, "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {ideographic, true, quotedIdeographic, quotedIdeographic, quotedIdeographic},
        {"two\r\nlines", true, "\"two\r\nlines\"", "\"two\r\nlines\"", "\"two\r\nlines\""},
        {"lf\nonly", false, "\"lf\nonly\"", "lf\nonly", "\"lf\nonly\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CsvValue(c.text, TCsvQuotation::All, c.stringField), c.all);
        EXPECT_EQ(CsvValue(c.text, TCsvQuotation::StringTypes, c.stringField), c.strings);
        EXPECT_EQ(CsvValue(c.text, TCsvQuotation::WhenNeeded, c.stringField), c.needed);
    }
}

TEST(DataOutputValues, ClipboardValuesAreQuotedWhenTheSeparatorOrABreakIsInside)
{
    struct Case
    {
        QString text;
        QString tab, comma;
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"1,5", "1,5", "\"1,5\""},
        {"a\tb", "\"a\tb\"", "\"a\tb\""},
        {"r\r\nn", "\"r\nn\"", "\"r\nn\""},
        {"cr\ronly", "\"cr\nonly\"", "\"cr\nonly\""},
        {"q\"x", "\"q\"\"x\"", "\"q\"\"x\""},
        {"q\"x,y", "\"q\"\"x,y\"", "\"q\"\"x,y\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ClipboardValue(c.text, false), c.tab);
        EXPECT_EQ(ClipboardValue(c.text, true), c.comma);
    }
}

// --- CSV --------------------------------------------------------------------------------------

TEST_F(DataOutput, CsvFilesOfTheThreeQuotingModes)
{
    open(kItems);
    const QString file = work.filePath("items.csv");
    EXPECT_EQ(csv({file, 0}), QByteArray("\"NAME\",\"QTY\",\"MEMO\",\"BIN\"\r\n"
                                         "\"say \"\"hi\"\", ok\",\"\",\"\",\"\"\r\n"
                                         "\"\",\"0\",\"\",\"\"\r\n"
                                         "\"a b\",\"1.5\",\"\",\"\"\r\n"
                                         "\"plain\",\"12\",\"\",\"0AFF\"\r\n"));
    EXPECT_EQ(csv({file, 1}), QByteArray("\"NAME\",\"QTY\",\"MEMO\",\"BIN\"\r\n"
                                         "\"say \"\"hi\"\", ok\",,,\r\n"
                                         "\"\",0,,\r\n"
                                         "\"a b\",1.5,,\r\n"
                                         "\"plain\",12,,0AFF\r\n"));
    // Headings are quoted whatever the mode; LF alone ends the lines when asked.
    EXPECT_EQ(csv({file, 2, 0, 2, 1}), QByteArray("\"NAME\",\"QTY\",\"MEMO\",\"BIN\"\n"
                                                  "\"say \"\"hi\"\", ok\",,,\n"
                                                  ",0,,\n"
                                                  "\"a b\",1.5,,\n"
                                                  "plain,12,,0AFF\n"));
    EXPECT_EQ(messages.last(), QStringLiteral("CSVを出力しました。"));
    // The dialog's choices became the options, the encoding that of every text file.
    EXPECT_EQ(AppOption.CSVQuotation, 2);
    EXPECT_EQ(AppOption.CSVLineBreak, 1);
    EXPECT_EQ(AppOption.CSVDir, work.path() + u'/');
}

TEST_F(DataOutput, CsvEncodingsWriteTheirBytesAndMarks)
{
    exec("CREATE TABLE JP (T VARCHAR2(20))");
    exec("INSERT INTO JP VALUES ('日本語')");
    exec("COMMIT");
    open("SELECT T FROM JP");
    const QString file = work.filePath("jp.csv");
    struct Case
    {
        int encoding;
        QByteArray bytes;
    };
    const Case cases[] = {
        {0, QByteArray("\"T\"\r\n\"\x93\xFA\x96\x7B\x8C\xEA\"\r\n")},
        {1, QByteArray("+ACI-T+ACI-\r\n+ACJl5Wcsip4AIg-\r\n")},
        {2, QByteArray("\"T\"\r\n\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"\r\n")},
        {3, QByteArray("\xFF\xFE\"\0T\0\"\0\r\0\n\0\"\0\xE5\x65\x2C\x67\x9E\x8A\"\0\r\0\n\0", 26)},
        {4, QByteArray("\xFE\xFF\0\"\0T\0\"\0\r\0\n\0\"\x65\xE5\x67\x2C\x8A\x9E\0\"\0\r\0\n", 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(csv({file, 0, 0, c.encoding}).toHex(' '), c.bytes.toHex(' '));
        EXPECT_EQ(AppOption.Encoding, c.encoding);
    }
}

// Every kind of value the CSV lines write, each special character in a text of its own.
class DataOutputValueKinds : public DataOutput
{
protected:
    void SetUp() override
    {
        DataOutput::SetUp();
        exec("CREATE TABLE MIX (N NUMBER(4), T VARCHAR2(40), V NUMBER, D DATE, S TIMESTAMP, B RAW(4))");
        const QStringList texts = {"plain", "a b",   "a\tb",      "a,b",      "say \"hi\"",       "a\u3000b",
                                   "cr\rx", "lf\nx", "crlf\r\nx", "vt\vff\f", "日本語のテキスト", "\"",
                                   "",      "'q'"};
        const auto whole = [](qlonglong n) { return QVariant::fromValue(n); };
        const QList<QVariant> numbers = {12.5,     -0.5,    1.5e-7,     1e20,       whole(123456789),
                                         whole(0), 2.0 / 3, -1234.5678, QVariant(), 99999999999999.9,
                                         whole(7), 1e-5,    0.1,        QVariant()};
        TqzQuery insert;
        insert.setConnection(main.get());
        insert.setSQL("INSERT INTO MIX (N, T, V, D, S, B) VALUES (:N, :T, :V, "
                      "DATE '2024-02-29' + :N / 24, TIMESTAMP '1999-12-31 23:59:58' + :N, HEXTORAW('0A1B'))");
        for (int i = 0; i < texts.size(); ++i) {
            insert.paramByName("N").setAsInteger(i);
            insert.paramByName("T").setAsString(texts.at(i));
            insert.paramByName("V").setValue(numbers.at(i));
            insert.execSQL();
        }
        exec("INSERT INTO MIX (N) VALUES (99)"); // NULL everywhere else
        exec("COMMIT");
    }

    // The file as the value texts make it: each field's text quoted by the mode, the headings
    // quoted, in the encoding with its mark.
    QByteArray expectedCsv(const QString& sql, TCsvQuotation mode, int encoding, const QString& lineBreak)
    {
        TqzQuery query;
        query.setConnection(main.get());
        query.setSQL(sql);
        query.open();
        QStringList headings;
        for (int i = 0; i < query.fieldCount(); ++i)
            headings << QuotedCsvText(query.fields(i).displayName());
        QString text = headings.join(u',') + lineBreak;
        for (; !query.eof(); query.next()) {
            for (int i = 0; i < query.fieldCount(); ++i) {
                TqzField& field = query.fields(i);
                if (i > 0)
                    text += u',';
                text += CsvValue(OutputValueText(field), mode, IsOutputStringType(field.dataType()));
            }
            text += lineBreak;
        }
        const TqzTextEncoding encoder = TqzTextEncoding::fromOption(encoding);
        return (encoder.kind() == TextEncodingKind::Utf8 ? QByteArray() : encoder.preamble()) +
               encoder.encode(text);
    }
};

const char* const kMix = "SELECT N, T, V, D, S, B FROM MIX ORDER BY N";

TEST_F(DataOutputValueKinds, EveryModeAndEncodingWritesTheValueTextsOfEveryKind)
{
    open(kMix);
    const QString file = work.filePath("mix.csv");
    for (int mode = 0; mode < 3; ++mode) {
        for (int encoding = 0; encoding < 5; ++encoding) {
            for (int lineBreak = 0; lineBreak < 2; ++lineBreak) {
                SCOPED_TRACE(QStringLiteral("mode %1, encoding %2, line break %3")
                                 .arg(mode)
                                 .arg(encoding)
                                 .arg(lineBreak)
                                 .toStdString());
                const QByteArray expected =
                    expectedCsv(kMix, TCsvQuotation(mode), encoding,
                                lineBreak == 1 ? QStringLiteral("\n") : QStringLiteral("\r\n"));
                EXPECT_EQ(csv({file, mode, 0, encoding, lineBreak}), expected);
            }
        }
    }
}

TEST_F(DataOutputValueKinds, Utf8LinesOfSpecialCharactersNumbersAndDates)
{
    open(kMix);
    const QByteArray text = csv({work.filePath("mix.csv"), 2, 0, 2, 1});
    const QList<QByteArray> lines = text.split('\n');
    // Two values hold an LF; the file ends with one. A date with its time holds a blank.
    ASSERT_EQ(lines.size(), 1 + 15 + 2 + 1) << text.toStdString();
    EXPECT_EQ(lines.at(0), "\"N\",\"T\",\"V\",\"D\",\"S\",\"B\"");
    EXPECT_EQ(lines.at(1), "0,plain,12.5,2024/02/29,\"1999/12/31 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(2), "1,\"a b\",-0.5,\"2024/02/29 1:00:00\",\"2000/01/01 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(3), "2,\"a\tb\",1.5e-07,\"2024/02/29 2:00:00\",\"2000/01/02 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(4), "3,\"a,b\",1e+20,\"2024/02/29 3:00:00\",\"2000/01/03 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(5),
              "4,\"say \"\"hi\"\"\",123456789,\"2024/02/29 4:00:00\",\"2000/01/04 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(6), "5,\"a\xE3\x80\x80"
                           "b\",0,\"2024/02/29 5:00:00\",\"2000/01/05 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(7),
              "6,\"cr\rx\",0.666666666666667,\"2024/02/29 6:00:00\",\"2000/01/06 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(8), "7,\"lf");
    EXPECT_EQ(lines.at(9), "x\",-1234.5678,\"2024/02/29 7:00:00\",\"2000/01/07 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(12),
              "9,\"vt\vff\f\",99999999999999.9,\"2024/02/29 9:00:00\",\"2000/01/09 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(13),
              "10,日本語のテキスト,7,\"2024/02/29 10:00:00\",\"2000/01/10 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(14), "11,\"\"\"\",1e-05,\"2024/02/29 11:00:00\",\"2000/01/11 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(15), "12,,0.1,\"2024/02/29 12:00:00\",\"2000/01/12 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(16), "13,'q',,\"2024/02/29 13:00:00\",\"2000/01/13 23:59:58.000000\",0A1B");
    EXPECT_EQ(lines.at(17), "99,,,,,");
    EXPECT_EQ(lines.at(18), "");
}

TEST_F(DataOutputValueKinds, AnEditedRecordIsWrittenWithItsNewValues)
{
    open("SELECT T, V, ROWID FROM MIX WHERE N < 2 ORDER BY N");
    TqzQuery& query = frame->qryData();
    query.setUpdateTableName(QStringLiteral("MIX"));
    query.setReadOnly(false);
    query.first();
    query.edit();
    query.fieldByName("T").setAsString(QStringLiteral("edited, now"));
    query.fieldByName("V").setAsString(QStringLiteral("2.25"));
    query.post();
    query.fieldByName("ROWID").setVisible(false);
    EXPECT_EQ(csv({work.filePath("edited.csv"), 2, 0, 2, 1}), QByteArray("\"T\",\"V\"\n"
                                                                         "\"edited, now\",2.25\n"
                                                                         "\"a b\",-0.5\n"));
}

TEST_F(DataOutputValueKinds, Utf8TextThatIsNoUtf8IsWrittenWithReplacementCharactersAsFieldsReadIt)
{
    open("SELECT T FROM MIX WHERE N = 0");
    TqzField& field = frame->qryData().fields(0);
    struct Case
    {
        QByteArray bytes;
        QByteArray written;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut \xE3\x80", QString::fromUtf8("cut \xE3\x80").toUtf8()},
        {"\xED\xA0\x80 surrogate", QString::fromUtf8("\xED\xA0\x80 surrogate").toUtf8()},
        {"\xC0\xAF overlong", QString::fromUtf8("\xC0\xAF overlong").toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        qzdb::PackedValueView view;
        view.kind = qzdb::PackedValueView::Kind::Utf8;
        view.data = c.bytes;
        std::string out = "x,";
        AppendOutputValueUtf8(out, field, &view);
        EXPECT_EQ(QByteArray::fromStdString(out).toHex(' '), ("x," + c.written).toHex(' '));
        EXPECT_TRUE(QByteArray::fromStdString(out).isValidUtf8());
    }
}

TEST_F(DataOutput, CsvHeadingsFromTheTableEditorsCommentsAndItsTimestampsUnquoted)
{
    exec("CREATE TABLE STAMPED (NAME VARCHAR2(10), AT TIMESTAMP)");
    exec("INSERT INTO STAMPED VALUES ('x', TIMESTAMP '2024-01-02 03:04:05')");
    exec("COMMIT");
    host.columns = {{"NAME", "VARCHAR2", "名前"}, {"AT", "TIMESTAMP(6)", ""}};
    open("SELECT NAME, AT, ROWID FROM STAMPED", TDataHostKind::TableEditor);
    const QByteArray text = csv({work.filePath("stamped.csv"), 1, 1});
    // The ROWID the table editor appends is hidden and not output; a column without a comment
    // keeps its name.
    EXPECT_TRUE(text.startsWith("\"名前\",\"AT\"\r\n\"x\",2024/01/02")) << text.toStdString();
    EXPECT_EQ(text.count(','), 2);
}

TEST_F(DataOutput, TheDefaultCsvNameIsCleanedOfCharactersFileNamesCannotHold)
{
    open(kItems);
    frame->setTableName(QStringLiteral("SC/OTT.\"IT*EM\""));
    QString proposed;
    SetPrompter([&](QDialog& dialog) {
        if (auto* csv = qobject_cast<TfrmCSVSQL*>(&dialog))
            proposed = csv->txtSaveFile()->text();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(frame->btnCSV(), Qt::LeftButton);
    EXPECT_EQ(proposed, work.path() + QStringLiteral("/SCOTT.ITEM.csv"));
}

TEST_F(DataOutput, EscapeInTheMiddleOfACsvOutputKeepsTheOldFileAndSaysItStopped)
{
    exec("CREATE TABLE MANY (N NUMBER(8))");
    for (int i = 0; i < 5; ++i)
        exec(QStringLiteral("INSERT INTO MANY VALUES (%1)").arg(i));
    for (int i = 0; i < 10; ++i)
        exec("INSERT INTO MANY SELECT N + (SELECT COUNT(*) FROM MANY) FROM MANY");
    exec("COMMIT");
    open("SELECT N FROM MANY");
    const QString file = work.filePath("many.csv");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
    }
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // The key arrives at the output's second look at the events, after 1,024 records.
    onQuestion = [this] {
        QTimer::singleShot(0, frame.get(), [this] {
            QTimer::singleShot(0, frame.get(),
                               [this] { QTest::keyClick(frame->grdData1(), Qt::Key_Escape); });
        });
    };
    EXPECT_EQ(csv({file, 0}), QByteArray("old content\r\n"));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("CSVの出力を中止しました。ファイルは保存していません。\r\n"
                                              "（完了 1024 件／失敗 0 件／未処理 4096 件）"));
    EXPECT_EQ(icons.last(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList{"many.csv"});
}

TEST_F(DataOutput, ACsvFileThatCannotBeWrittenIsReportedWithTheThreeReasons)
{
    open(kItems);
    const QString folder = work.filePath("locked");
    QDir().mkpath(folder);
    // A folder of the target's name cannot be replaced by a file.
    QDir().mkpath(folder + "/x.csv");
    csv({folder + "/x.csv", 0});
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("x.csv の保存に失敗しました。")))
        << messages.last().toStdString();
    EXPECT_EQ(icons.last(), TqzMessageDialog::Icon::Error);
    EXPECT_TRUE(QFileInfo(folder + "/x.csv").isDir());
}

TEST_F(DataOutput, TimestampFractionsKeepTheColumnsDigitsInCsvAndOnTheClipboard)
{
    exec("CREATE TABLE STAMP (N NUMBER, T3 TIMESTAMP(3), T0 TIMESTAMP(0), T6 TIMESTAMP)");
    exec("INSERT INTO STAMP VALUES (1, TIMESTAMP '2024-05-06 10:20:30.123', TIMESTAMP '2024-05-06 10:20:30', "
         "TIMESTAMP '2024-05-06 10:20:30.5')");
    exec("INSERT INTO STAMP VALUES (2, TIMESTAMP '2024-05-06 00:00:00', NULL, TIMESTAMP '2024-05-06 "
         "00:00:00.007')");
    exec("COMMIT");
    open("SELECT N, T3, T0, T6 FROM STAMP ORDER BY N");
    EXPECT_EQ(
        csv({work.filePath("stamp.csv"), 2, 2, 2, 1}),
        QByteArray("1,\"2024/05/06 10:20:30.123\",\"2024/05/06 10:20:30\",\"2024/05/06 10:20:30.500000\"\n"
                   "2,2024/05/06,,\"2024/05/06 0:00:00.007000\"\n"));
    AppOption.PasteTitle = tmNone;
    QTest::mouseClick(frame->btnCopy(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("1\t2024/05/06 10:20:30.123\t2024/05/06 10:20:30\t2024/05/06 10:20:30.500000\r\n"
                             "2\t2024/05/06\t\t2024/05/06 0:00:00.007000\r\n"));
}

// --- clipboard --------------------------------------------------------------------------------

TEST_F(DataOutput, ClipboardTextWithTabsOrCommasAndEscapedValues)
{
    open(kItems);
    QTest::mouseClick(frame->btnCopy(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("NAME\tQTY\tMEMO\tBIN\r\n"
                                                                "\"say \"\"hi\"\", ok\"\t\t\t\r\n"
                                                                "\t0\t\t\r\n"
                                                                "a b\t1.5\t\t\r\n"
                                                                "plain\t12\t\t0AFF\r\n"));
    EXPECT_EQ(messages.last(), QStringLiteral("クリップボードに出力しました。"));

    // Asked first: no headings, commas; a value holding a comma is quoted then.
    AppOption.PasteDialog = true;
    SetPrompter([](QDialog& dialog) {
        auto* box = qobject_cast<TqzMessageDialog*>(&dialog);
        if (box && box->checkBoxes().size() == 2) {
            box->checkBoxes().at(0)->setChecked(false);
            box->checkBoxes().at(1)->setChecked(true);
        }
        return IDYES;
    });
    QTest::mouseClick(frame->btnCopy(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\"say \"\"hi\"\", ok\",,,\r\n"
                                                                ",0,,\r\n"
                                                                "a b,1.5,,\r\n"
                                                                "plain,12,,0AFF\r\n"));
    EXPECT_EQ(AppOption.PasteColumn, 1);
}

// --- Excel ------------------------------------------------------------------------------------

TEST_F(DataOutput, ExcelVerticalFromAStartCellReadBack)
{
    open(kItems);
    xlsChoice = {work.filePath("items.xlsx"), QStringLiteral("結果"), {}, 0, 0, 1, QStringLiteral("3")};
    QTest::mouseClick(frame->btnExcel(), Qt::LeftButton);
    EXPECT_EQ(messages.last(), QStringLiteral("ファイルに出力しました。"));
    const QJsonObject book = readBack(xlsChoice.file);
    EXPECT_EQ(book.value("_active").toString(), QStringLiteral("結果"));
    EXPECT_EQ(cells(book, QStringLiteral("結果")),
              QStringList({"3,2=NAME@@", "3,3=QTY@General", "3,4=MEMO@General", "3,5=BIN@@",
                           "4,2=say \"hi\", ok@@", "5,3=0@General", "6,2=a b@@", "6,3=1.5@General",
                           "7,2=plain@@", "7,3=12@General", "7,5=0AFF@@"}));
    EXPECT_EQ(AppOption.ExcelTop, 2);
    EXPECT_EQ(AppOption.ExcelLeft, 1);
}

TEST_F(DataOutput, ExcelHorizontalPutsEachRecordInAColumnOfItsOwn)
{
    open("SELECT NAME, QTY FROM ITEM WHERE QTY > 1 ORDER BY QTY");
    xlsChoice = {work.filePath("across.xlsx"), {}, {}, 1, 0, 0, QStringLiteral("1")};
    QTest::mouseClick(frame->btnExcel(), Qt::LeftButton);
    const QJsonObject book = readBack(xlsChoice.file);
    EXPECT_EQ(cells(book, book.value("_active").toString()),
              QStringList({"1,1=NAME@General", "1,2=a b@@", "1,3=plain@@", "2,1=QTY@General",
                           "2,2=1.5@General", "2,3=12@General"}));
}

TEST_F(DataOutput, ExcelTemplateWithoutTheNamedSheetGetsItAddedAndStaysUntouched)
{
    open("SELECT NAME FROM ITEM WHERE QTY = 12");
    // A template made by the first output.
    xlsChoice = {work.filePath("form.xlsx"), QStringLiteral("表紙"), {}, 0, 2, 0, QStringLiteral("1")};
    QTest::mouseClick(frame->btnExcel(), Qt::LeftButton);
    xlsChoice = {work.filePath("out.xlsx"), QStringLiteral("データ"), work.filePath("form.xlsx"), 0, 0, 0,
                 QStringLiteral("1")};
    QTest::mouseClick(frame->btnExcel(), Qt::LeftButton);
    const QJsonObject book = readBack(work.filePath("out.xlsx"));
    EXPECT_EQ(cells(book, QStringLiteral("表紙")), QStringList{"1,1=plain@@"});
    EXPECT_EQ(cells(book, QStringLiteral("データ")), QStringList({"1,1=NAME@@", "2,1=plain@@"}));
    EXPECT_EQ(book.value("_active").toString(), QStringLiteral("データ"));
    EXPECT_EQ(cells(readBack(work.filePath("form.xlsx")), QStringLiteral("表紙")),
              QStringList{"1,1=plain@@"});
}

TEST_F(DataOutput, ExcelWithTheOldExtensionRefusesMoreThan256Columns)
{
    AppOption.ExcelExt = QStringLiteral(".XLS");
    QStringList columns;
    for (int i = 0; i < 257; ++i)
        columns << QStringLiteral("%1 C%1").arg(i);
    open(QStringLiteral("SELECT ") + columns.join(", ") + QStringLiteral(" FROM DUAL"));
    xlsChoice.file = work.filePath("wide.xlsx");
    QTest::mouseClick(frame->btnExcel(), Qt::LeftButton);
    EXPECT_EQ(messages.last(), QStringLiteral("Excelの最大列数を超えているため、出力できません。"));
    EXPECT_FALSE(QFile::exists(xlsChoice.file));
}

} // namespace
