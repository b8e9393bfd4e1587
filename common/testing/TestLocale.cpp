#include "common/testing/TestLocale.h"

#include <QLocale>
#include <QString>
#include <clocale>
#include <cstdlib>

namespace common::testing {
namespace {

std::string Requested() {
    const char* all = std::getenv("LC_ALL");
    return all != nullptr ? all : "";
}

} // namespace

char ExpectedSeparator() {
    return Requested().starts_with("ru_") ? ',' : '.';
}

std::string LocaleProblem() {
    const std::string requested = Requested();
    if (requested.empty()) {
        return "LC_ALL is not set: the test does not know which locale it is to run in";
    }
    const char* applied = std::setlocale(LC_ALL, "");
    const std::string hint = " (is the locale installed? `locale -a`; generate it with "
                             "`localedef -i " +
                             requested.substr(0, requested.find('.')) + " -f UTF-8 " + requested +
                             "` or tools/ensure-locales.sh)";
    if (applied == nullptr || requested != applied) {
        return "LC_ALL=" + requested + " did not take effect: the C library runs in '" +
               std::string(std::setlocale(LC_ALL, nullptr)) + "'" + hint;
    }
    const char expected = ExpectedSeparator();
    const char* cPoint = std::localeconv()->decimal_point;
    if (std::string(cPoint) != std::string(1, expected)) {
        return "the C library's decimal separator in " + requested + " is '" + cPoint + "', not '" +
               expected + "'" + hint;
    }
    const QString qtPoint = QLocale::system().decimalPoint();
    if (qtPoint != QString(QChar::fromLatin1(expected))) {
        return "QLocale::system() (" + QLocale::system().name().toStdString() +
               ") has the decimal separator '" + qtPoint.toStdString() + "', not '" + expected +
               "'";
    }
    return {};
}

} // namespace common::testing
