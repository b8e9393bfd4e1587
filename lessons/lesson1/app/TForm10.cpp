#include "lessons/lesson1/app/TForm10.h"

#include "common/widgets/ErrorBox.h"
#include "lessons/engine/windows/DecimalKey.h"
#include "lessons/engine/windows/Pictures.h"

#include <stdexcept>

namespace lesson1 {

TForm10::TForm10(QWidget* mainWindow)
    : lessons::SecondaryWindow(mainWindow, QStringLiteral("Form10"), QStringLiteral("Form10"),
                               QSize(696, 480)) {}

void TForm10::buildControls() {
    setupControls(*this, QString::fromStdString(editor_.variantCaption()));
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        lessons::TypeLocaleSeparatorFromKeypad(edit); // every field holds a number
    }

    connect(load_, &QPushButton::clicked, this, &TForm10::Button3Click);
    connect(store_, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(write_, &QPushButton::clicked, this, &TForm10::Button2Click);
    updateState();
}

QLineEdit* TForm10::field(std::string_view name) const {
    auto* edit =
        findChild<QLineEdit*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (edit == nullptr) {
        throw std::logic_error("variant editor: no field " + std::string(name));
    }
    return edit;
}

void TForm10::updateState() {
    store_->setEnabled(editor_.storeEnabled());
    write_->setEnabled(editor_.writeEnabled());
    variant_->setText(QString::fromStdString(editor_.variantCaption()));
}

void TForm10::Button3Click() {
    ensureControls();
    common::runGuarded([&] {
        for (const auto& [name, text] :
             editor_.load("dano.dat", lessons::localeDecimalSeparator())) {
            field(name)->setText(QString::fromStdString(text));
        }
    });
    updateState();
}

void TForm10::Button1Click() {
    ensureControls();
    common::runGuarded([&] {
        editor_.store([this](std::string_view name) { return field(name)->text().toStdString(); },
                      lessons::localeDecimalSeparator());
    });
    updateState();
}

void TForm10::Button2Click() {
    ensureControls();
    common::runGuarded([&] { editor_.write("dano.dat"); });
    updateState();
}

} // namespace lesson1
