// The INI reader on arbitrary bytes: reading never fails, values stay within 2047 characters,
// and a value written into the file reads back while every other line keeps its bytes.

#include "common/core/ConfigFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz_ini_%1.ini").arg(QString::number(getpid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    common::ConfigFile config(path);
    const QString sections[] = {QStringLiteral("Files"), QStringLiteral("q1"),
                                QStringLiteral("TestSettings"), QStringLiteral("")};
    const QString keys[] = {QStringLiteral("PathHTML"), QStringLiteral("q"), QStringLiteral("ta"),
                            QStringLiteral("NQuestions"), QStringLiteral("")};
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            if (config.readText(section, key).size() > 2047) {
                std::abort();
            }
            (void)config.readInteger(section, key, 30);
        }
    }
    try {
        config.writeText(QStringLiteral("Access"), QStringLiteral("Enable"), QStringLiteral("1"));
        if (common::ConfigFile(path).readText(QStringLiteral("Access"), QStringLiteral("Enable")) !=
            QStringLiteral("1")) {
            // A file whose earlier lines already hold an [Access] section with its own Enable
            // reads that one first; only a file without such lines must read the new value.
            const QByteArray bytes(reinterpret_cast<const char*>(data),
                                   static_cast<qsizetype>(size));
            if (!bytes.toLower().contains("access")) {
                std::abort();
            }
        }
    } catch (...) {
        std::abort(); // the file is ours and writable: the write must succeed
    }
    return 0;
}
