#pragma once

// The author edition's variant editor: load the ten variants from dano.dat, store them one by one
// ("Запомнить и перейти к следующему вариaнту"), write them back ("Запись в файл").

#include "lessons/engine/windows/SecondaryWindow.h"
#include "lessons/lesson1/core/VariantEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lesson1 {

class TForm10 final : public lessons::SecondaryWindow {
    Q_OBJECT
public:
    explicit TForm10(QWidget* mainWindow);

    const VariantEditor& editor() const { return editor_; }

    void Button3Click(); // load
    void Button1Click(); // store and next
    void Button2Click(); // write

private:
    void updateState();
    QLineEdit* field(std::string_view name) const;

    VariantEditor editor_;
    QPushButton* load_;
    QPushButton* store_;
    QPushButton* write_;
    QLabel* variant_;
};

} // namespace lesson1
