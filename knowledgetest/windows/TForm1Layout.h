#pragma once

// TForm1Layout: the knowledge test window's controls as they are laid out, apart from what the
// window does with them (TForm1.cpp).
//
// setupControls() creates every control with its object name, text, font, colours and place, in
// the order that gives the Tab chain; placeControls() fits them to the sheet the screen has room
// for, and layOutOptions() fits a question's options below its text. The positions are computed
// from the screen and the options' texts, which a Designer form cannot express, so the layout is
// code. TForm1 inherits it privately, as a window inherits the class uic makes of a form, and
// keeps the controls as its own members.

#include "common/web/PageControl.h"

#include <QColor>
#include <QPalette>
#include <QSize>
#include <QString>
#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

namespace knowledgetest {

class ResultTableModel;

// The colours of the verdict field and the counters.
inline const QColor kOlive(128, 128, 0);
inline const QColor kLime(0, 255, 0);
inline const QColor kRed(255, 0, 0);

// A control that is hidden is also disabled: no key, no Tab, no accessibility action reaches it
// until it shows again.
void SetShown(QWidget* widget, bool shown);

// Fills the widget's background in the palette role with the colour.
void Fill(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

class TForm1Layout {
protected:
    // Creates the controls on form: a scroll area filling it and on it the sheet that holds them,
    // of the design size or of the room the screen has; fixes the form's size. The page controls
    // come from pageFactory; the statistics grid shows statistics.
    void setupControls(QWidget& form, const common::PageControlFactory& pageFactory,
                       ResultTableModel* statistics);

    // Lays the controls out on a sheet of this size.
    void placeControls(QSize sheet);

    // Sets the question's options into their buttons and lays them out below its text, beside the
    // page or across the whole width.
    void layOutOptions(const std::array<QString, 5>& options, bool besidePage);

    // Sets a question's text into its label, in smaller type when it is too long for the panel.
    void setQuestionText(QLabel* label, const QString& text);

    QWidget* sheet_ = nullptr; // holds every control, scrolls on a small screen
    // The layout on the sheet (placeControls): its width, the height of the question area, where
    // the options begin and how wide they are beside a page.
    int width_ = 0;
    int areaHeight_ = 0;
    int optionsTop_ = 0;
    int optionsWidth_ = 0;

    QFrame* panel1_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QFrame* panel2_ = nullptr;
    QLabel* label2_ = nullptr;
    std::array<QRadioButton*, 5> radioButtons_{};
    QFrame* panel12_ = nullptr;
    common::PageControl* webBrowser2_ = nullptr;
    QPushButton* bitBtn1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit3_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QLabel* waitLine_ = nullptr;

    QFrame* panel6_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label9_ = nullptr;
    QLabel* label17_ = nullptr;
    QLabel* label19_ = nullptr;
    QLabel* label21_ = nullptr;
    QFrame* panel7_ = nullptr;
    QFrame* panel8_ = nullptr;
    QPushButton* bitBtn2_ = nullptr;
    QPushButton* bitBtn3_ = nullptr;
    QPushButton* bitBtn4_ = nullptr;

    QFrame* panel4_ = nullptr;
    QLabel* label26_ = nullptr;
    QFrame* panel5_ = nullptr;
    QLabel* label22_ = nullptr;
    QFrame* panel9_ = nullptr;
    QLabel* label23_ = nullptr;
    QLabel* label24_ = nullptr;
    QFrame* panel11_ = nullptr;
    common::PageControl* webBrowser1_ = nullptr;
    QPushButton* bitBtn5_ = nullptr;
    QPushButton* bitBtn6_ = nullptr;
    QPushButton* bitBtn7_ = nullptr;

    QFrame* panel10_ = nullptr;
    QTableView* dBGrid1_ = nullptr;
    QPushButton* bitBtn8_ = nullptr;

private:
    void buildQuestionScreen(QWidget& form, const common::PageControlFactory& pageFactory);
    void buildResultPanel(QWidget& form);
    void buildReviewPanel(QWidget& form, const common::PageControlFactory& pageFactory);
    void buildStatisticsPanel(QWidget& form, ResultTableModel* statistics);
};

} // namespace knowledgetest
