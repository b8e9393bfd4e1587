#include "lessons/lesson1/app/TForm10Layout.h"

#include "common/widgets/PlainLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace lesson1 {
namespace {

struct FieldCaption {
    const char* edit;
    const char* label;
    const char* caption;
};

struct Group {
    const char* label;
    const char* caption;
    std::vector<FieldCaption> fields;
    int row;
    int column;
};

const std::vector<Group>& Groups() {
    static const std::vector<Group> groups = {
        {"Label1",
         "Задача №1",
         {{"Edit1", "Label2", "Дельта"},
          {"Edit2", "Label3", "n2"},
          {"Edit3", "Label4", "tg(дельта)"}},
         0,
         0},
        {"Label11",
         "Задача №2",
         {{"Edit9", "Label12", "L1"}, {"Edit10", "Label13", "L2"}, {"Edit11", "Label14", "L3"}},
         0,
         1},
        {"Label5",
         "Задача №3",
         {{"Edit4", "Label6", "Дельта"},
          {"Edit5", "Label7", "Nн"},
          {"Edit6", "Label8", "Yн"},
          {"Edit7", "Label9", "Ео"},
          {"Edit8", "Label10", "Ес"}},
         0,
         2},
        {"Label15", "Задача №4", {{"Edit12", "Label16", "Смещение"}}, 1, 0},
        {"Label17",
         "Задача №5",
         {{"Edit13", "Label18", "Дельта"},
          {"Edit14", "Label19", "n1"},
          {"Edit15", "Label24", "Смещение"}},
         1,
         1},
        {"Label20",
         "Задача №6",
         {{"Edit16", "Label21", "Дельта"},
          {"Edit17", "Label22", "n2"},
          {"Edit18", "Label25", "Смещение"}},
         1,
         2},
    };
    return groups;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    return common::MakePlainLabel(parent, QString::fromUtf8(name), text);
}

} // namespace

void TForm10Layout::setupControls(QWidget& form, const QString& variantCaption) {
    auto* column = new QVBoxLayout(&form);
    load_ = new QPushButton(QStringLiteral("Обязательно нажать сюда!!!"), &form);
    load_->setObjectName(QStringLiteral("Button3"));
    variant_ = MakeLabel(&form, "Label23", variantCaption);
    QFont big = variant_->font();
    big.setPixelSize(18);
    big.setBold(true);
    variant_->setFont(big);
    auto* top = new QHBoxLayout;
    top->addWidget(load_);
    top->addSpacing(30);
    top->addWidget(variant_);
    top->addStretch();
    column->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(14);
    QFont headingFont = form.font();
    headingFont.setBold(true);
    for (const Group& group : Groups()) {
        auto* box = new QGridLayout;
        auto* heading = MakeLabel(&form, group.label, QString::fromUtf8(group.caption));
        heading->setFont(headingFont);
        box->addWidget(heading, 0, 0, 1, 2);
        int row = 1;
        for (const FieldCaption& f : group.fields) {
            auto* edit = new QLineEdit(&form);
            edit->setObjectName(QString::fromUtf8(f.edit));
            edit->setAccessibleName(QString::fromUtf8(group.caption) + QStringLiteral(", ") +
                                    QString::fromUtf8(f.caption));
            edit->setMaximumWidth(110);
            auto* caption = MakeLabel(&form, f.label, QString::fromUtf8(f.caption));
            caption->setBuddy(edit);
            box->addWidget(caption, row, 0);
            box->addWidget(edit, row, 1);
            ++row;
        }
        box->setRowStretch(row, 1);
        grid->addLayout(box, group.row, group.column, Qt::AlignTop);
    }
    column->addLayout(grid);
    column->addStretch();

    store_ = new QPushButton(QStringLiteral("Запомнить и перейти к следующему вариaнту"), &form);
    store_->setObjectName(QStringLiteral("Button1"));
    write_ = new QPushButton(QStringLiteral("Запись в файл"), &form);
    write_->setObjectName(QStringLiteral("Button2"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(store_);
    bottom->addWidget(write_);
    bottom->addStretch();
    column->addLayout(bottom);

    // Keyboard focus: Edit1 ... Edit16, the store and write buttons, Edit17, Edit18, the load.
    const auto field = [&form](int n) {
        return form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
    };
    QWidget* previous = field(1);
    const auto chain = [&](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (int n = 2; n <= 16; ++n) {
        chain(field(n));
    }
    chain(store_);
    chain(write_);
    chain(field(17));
    chain(field(18));
    chain(load_);
}

} // namespace lesson1
