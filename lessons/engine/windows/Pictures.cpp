#include "lessons/engine/windows/Pictures.h"

#include "common/core/AppError.h"
#include "common/platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPixmap>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace lessons {

QLabel* makePictureBox(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return box;
}

namespace {

// Why a picture file could not be loaded, in Russian: the system's reason when the file cannot
// be opened, otherwise that its contents are no picture.
std::string PictureFailure(const QString& path) {
    if (QFileInfo(path).isDir()) {
        return common::SystemErrorText(EISDIR);
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        return errno != 0 ? common::SystemErrorText(errno) : file.errorString().toStdString();
    }
    return "файл не является рисунком или поврежден";
}

} // namespace

void loadPicture(QLabel* box, const QString& path) {
    QPixmap picture;
    if (!picture.load(path)) {
        throw common::AppError(common::AppError::Kind::System,
                               u"Не удается открыть файл \""_s + path + u"\": "_s +
                                   QString::fromStdString(PictureFailure(path)));
    }
    box->setPixmap(picture);
    box->adjustSize();
}

char localeDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80) {
        return static_cast<char>(point.at(0).unicode());
    }
    return '.'; // a separator beyond ASCII cannot be typed into the number grammar
}

} // namespace lessons
