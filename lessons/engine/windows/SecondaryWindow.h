#pragma once

// A lesson's secondary window (results, solutions, variant editor): created at program start with
// the main window as parent, so it stays above the main window; shown without blocking it; closing
// (also by Escape) hides it and keeps its contents for the rest of the program run.
//
// Its controls are made at its first show or first use, not with the window: a lesson makes all
// its windows at its start, and building the controls of windows that stay hidden for a while
// (and styling and laying them out before the main window first showed) was a part of that start.

#include <QSize>
#include <QString>
#include <QWidget>

namespace lessons {

class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    SecondaryWindow(QWidget* mainWindow, const QString& formName, const QString& caption,
                    QSize size);

    // Makes the window visible (not modal) and brings it to the front.
    void showNonModal();

    // Makes the window's controls if it has none yet. Whatever reads or writes them calls it
    // first: the window's own functions, the lesson's accessors of the window and the main
    // window's form(). It is const as a lazily made part is: the window is the same either way.
    void ensureControls() const;

    void setVisible(bool visible) override;

protected:
    // Creates the controls and connects them; called once, by ensureControls().
    virtual void buildControls() = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    bool built_ = false;
};

} // namespace lessons
