#pragma once

// The author edition's variant editor: load the ten variants from dano.dat, store them one by one
// ("Запомнить и перейти к следующему вариaнту"), write them back ("Запись в файл"). The
// controls and their places are TForm10Layout's.

#include "lessons/engine/windows/SecondaryWindow.h"
#include "lessons/lesson1/app/TForm10Layout.h"
#include "lessons/lesson1/core/VariantEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lesson1 {

class TForm10 final : public lessons::SecondaryWindow, private TForm10Layout {
    Q_OBJECT
public:
    explicit TForm10(QWidget* mainWindow);

    const VariantEditor& editor() const { return editor_; }

    void Button3Click(); // load
    void Button1Click(); // store and next
    void Button2Click(); // write

protected:
    void buildControls() override;

private:
    void updateState();
    QLineEdit* field(std::string_view name) const;

    VariantEditor editor_;
};

} // namespace lesson1
