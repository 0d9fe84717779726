#include "common/qzcommondata.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(ConnectionRegistry, ForegroundIsTheColourLoweredBy0x60PerChannel)
{
    const struct
    {
        TColor in;
        TColor out;
    } cases[] = {
        {0xFFFFFF, 0x9F9F9F},
        {0x000000, 0xA0A0A0},
        {0x2080FF, 0xC0209F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TqzConectionMgr::L_fncGetInvertColor(c.in), c.out) << std::hex << c.in;
    EXPECT_EQ(TqzConectionMgr::L_fncGetInvertColor(0x12000000), clBtnFace);
    EXPECT_EQ(TqzConectionMgr::L_fncGetInvertColor(0xFF0000FE), clBtnFace);

    // A system colour is resolved through the palette first.
    const QColor button = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    const TColor expected = TqzConectionMgr::L_fncGetInvertColor(QColorToTColor(button));
    EXPECT_EQ(TqzConectionMgr::L_fncGetInvertColor(clBtnFace), expected);
}

TEST(ConnectionRegistry, ConnectionsAndWindowsAreKeptApartByTheirOwnNumbers)
{
    TqzConectionMgr mgr;
    const int first = TqzConectionMgr::NewConnectionNo();
    const int second = TqzConectionMgr::NewConnectionNo();
    EXPECT_NE(first, second);
    EXPECT_GT(first, 0);

    // Two databases that happen to give the same session id.
    EXPECT_EQ(mgr.L_fncAddConnection(QStringLiteral("SCOTT"), QStringLiteral("ORCL"), 0x0000FF, first, 57),
              first);
    mgr.L_fncAddConnection(QStringLiteral("HR"), QStringLiteral("TEST"), 0x00FF00, second, 57);
    const int win1 = TqzConectionMgr::NewWindowKey();
    const int win2 = TqzConectionMgr::NewWindowKey();
    EXPECT_NE(win1, win2);
    mgr.L_prcAddHandle(win1, first);
    mgr.L_prcAddHandle(win2, second);

    EXPECT_EQ(mgr.L_fncGetBackgroundColor(mgr.L_fncGetConnectionNo(win1)), 0x0000FFu);
    EXPECT_EQ(mgr.L_fncGetBackgroundColor(mgr.L_fncGetConnectionNo(win2)), 0x00FF00u);
    EXPECT_EQ(mgr.L_fncGetSessionID(win2), 57);

    // Closing one leaves the other its colours.
    mgr.L_prcRemoveHandle(win1);
    mgr.L_prcRemoveConnection(first);
    EXPECT_EQ(mgr.L_fncGetBackgroundColor(second), 0x00FF00u);
    EXPECT_EQ(mgr.L_fncGetForegroundColor(second), TqzConectionMgr::L_fncGetInvertColor(0x00FF00));
    EXPECT_EQ(mgr.ConnectionData(second)->Schema, QStringLiteral("HR"));
    EXPECT_EQ(mgr.L_fncGetBackgroundColor(first), clBtnFace);
}

TEST(ConnectionRegistry, FirstRegistrationStandsAndUnknownsGiveDefaults)
{
    TqzConectionMgr mgr;
    const int no = TqzConectionMgr::NewConnectionNo();
    mgr.L_fncAddConnection(QStringLiteral("SCOTT"), QStringLiteral("ORCL"), 0x112233, no, 0);
    mgr.L_fncAddConnection(QStringLiteral("OTHER"), QStringLiteral("DB"), 0x445566, no, 9);
    EXPECT_EQ(mgr.L_fncGetBackgroundColor(no), 0x112233u);
    EXPECT_EQ(mgr.ConnectionData(no)->DatabaseName, QStringLiteral("ORCL"));

    const int win = TqzConectionMgr::NewWindowKey();
    mgr.L_prcAddHandle(win, no);
    mgr.L_prcAddHandle(win, no + 1000);
    EXPECT_EQ(mgr.L_fncGetConnectionNo(win), no);

    EXPECT_EQ(mgr.L_fncGetBackgroundColor(no + 1000), clBtnFace);
    EXPECT_EQ(mgr.L_fncGetForegroundColor(no + 1000), clBtnText);
    EXPECT_EQ(mgr.L_fncGetConnectionNo(win + 1000), 0);
    EXPECT_EQ(mgr.L_fncGetSessionID(win + 1000), 0);
    mgr.L_prcRemoveConnection(no + 1000);
    mgr.L_prcRemoveHandle(win + 1000);
    EXPECT_EQ(mgr.L_fncGetConnectionNo(win), no);
    mgr.L_prcRemoveHandle(win);
    mgr.L_prcRemoveConnection(no);
    EXPECT_TRUE(mgr.IsEmpty());
}

TEST(ConnectionRegistry, EmptyNamesAreRefusedSchemaFirst)
{
    TqzConectionMgr mgr;
    const auto message = [&](const QString& schema, const QString& database) {
        try {
            mgr.L_fncAddConnection(schema, database, 0, TqzConectionMgr::NewConnectionNo(), 1);
        } catch (const EArgumentException& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(QString(), QString()), "Schema name [i_sSchema]");
    EXPECT_EQ(message(QStringLiteral("SCOTT"), QString()), "Database name [i_sDatabase]");
    EXPECT_TRUE(mgr.IsEmpty());
}

} // namespace
