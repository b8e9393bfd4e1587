#pragma once

// A lesson's secondary window (results, solutions, variant editor): created at program start with
// the main window as parent, so it stays above the main window; shown without blocking it; closing
// (also by Escape) hides it and keeps its contents for the rest of the program run.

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lessons
