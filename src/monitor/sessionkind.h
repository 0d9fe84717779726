#pragma once

// The session pick list of the trace windows and the pair of buttons "btnUser" and "btnBG"
// that choose which sessions (user, background or both) it and the session windows show; one
// of the two buttons always stays pressed.

#include <QString>

#include <functional>

class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QWidget;
class TqzListView;
class TqzQuery;

struct TqzSessionKindButtons
{
    QToolButton* User = nullptr;
    QToolButton* BG = nullptr;

    // Adds the two to the bar, the user sessions' pressed. A click that would leave neither
    // pressed presses the clicked one again; then changed(clicked) runs as a command of the
    // window.
    void Add(QToolBar& bar, const char* userHint, int bgImage, QWidget* window,
             const std::function<void(QToolButton* clicked)>& changed);
    // "USER" or "BACKGROUND" when one kind is shown, empty when both are.
    QString SessionType() const;
};

// The column of the serial number in a session pick list.
inline constexpr int kSessionSerialColumn = 6;

// The columns of a session pick list: ID, user, schema, OS user, machine, program, serial.
void SetSessionListColumns(TqzListView& list);

// Fills the list, sorted, with the sessions of the kinds the buttons choose, the own session's
// row in blue; each new row passes through `row`. `open` runs the statement and returns its
// open query, which is closed on every way out. A refusal of the server shows the privilege
// warning with the text and leaves the rows read so far.
void FillSessionList(TqzListView& list, const TqzSessionKindButtons& kind, int ownSid,
                     const std::function<TqzQuery*(const QString& sql)>& open,
                     const std::function<void(QTreeWidgetItem& row)>& row, const QString& refusal);
