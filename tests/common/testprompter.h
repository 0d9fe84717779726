#pragma once

#include "common/qzsubdialogs.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>

// A dialog that no test expects fails the test instead of blocking the run.
inline const bool kUnexpectedDialogsFail = [] {
    SetPrompter([](QDialog& dialog) {
        ADD_FAILURE() << "unexpected dialog: " << dialog.windowTitle().toStdString();
        return 0;
    });
    return true;
}();

// Answers the dialogs a test expects instead of blocking on them, and fails the test on any
// dialog it did not expect. Restores the previous prompter when it goes.
class ScriptedPrompter
{
public:
    using Answer = std::function<int(QDialog&)>;

    explicit ScriptedPrompter(Answer answer = {})
        : m_answer(std::move(answer))
    {
        m_previous = SetPrompter([this](QDialog& dialog) {
            ++m_count;
            m_captions << dialog.windowTitle();
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
                m_texts << box->text();
                m_icons.push_back(box->iconKind());
            }
            if (!m_answer) {
                ADD_FAILURE() << "unexpected dialog: " << dialog.windowTitle().toStdString();
                return 0;
            }
            return m_answer(dialog);
        });
    }
    ~ScriptedPrompter() { SetPrompter(std::move(m_previous)); }

    int count() const { return m_count; }
    QStringList texts() const { return m_texts; }
    QStringList captions() const { return m_captions; }
    const std::vector<TqzMessageDialog::Icon>& icons() const { return m_icons; }

    // Presses the button with a result id of a message dialog.
    static int press(QDialog& dialog, int id)
    {
        auto& box = static_cast<TqzMessageDialog&>(dialog);
        QPushButton* button = box.button(id);
        EXPECT_NE(button, nullptr) << "no button " << id;
        if (button)
            button->click();
        return dialog.result();
    }

private:
    Answer m_answer;
    TqzPrompter m_previous;
    int m_count = 0;
    QStringList m_texts;
    QStringList m_captions;
    std::vector<TqzMessageDialog::Icon> m_icons;
};
