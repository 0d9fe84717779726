#pragma once

// The step chooser of the run-chain and change-attribute dialogs: the target steps on the
// left ("対象ステップ"), the move buttons, and the steps that can still be chosen on the right
// ("選択可能ステップ") with a find box over them.

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;
class TqzListView;

class TqzStepPicker : public QWidget
{
    Q_OBJECT

public:
    explicit TqzStepPicker(QWidget* parent);

    TqzListView* lstSelect() const { return m_lstSelect; }
    TqzListView* lstAll() const { return m_lstAll; }
    QLineEdit* txtFind() const { return m_txtFind; }

    void Clear();
    void AddAvailable(const QString& step);
    void AddSelected(const QString& step);
    // Takes the first available step of exactly that name; false when there is none.
    bool TakeAvailable(const QString& step);
    // The target steps in list order.
    QStringList Selected() const;

    // The selected steps, or all of them, to the other list, which is then sorted.
    void btnInsClick();
    void btnInsAllClick();
    void btnDelClick();
    void btnDelAllClick();
    void btnFindClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static TqzListView* NewList(const char* name, QWidget* parent);
    static void Move(TqzListView& from, TqzListView& to, bool all);

    TqzListView* m_lstSelect = nullptr;
    TqzListView* m_lstAll = nullptr;
    QLineEdit* m_txtFind = nullptr;
};
