#pragma once

// courseadmin check: what a teacher runs on a package folder before a class. Each check reads the
// files with the programs' own code (the INI reader, the test's question and table code, the
// lessons' checks and picture lists) and adds one problem per thing that is wrong.

#include "knowledgetest/core/TestSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace courseadmin::check {

struct Problem {
    QString file; // the file that is wrong (or the folder, when a file is missing from it)
    QString what;
};

class Report {
public:
    void add(const QString& file, const QString& what) { problems_.push_back({file, what}); }
    const std::vector<Problem>& problems() const { return problems_; }
    // What works but should be seen to before a class (a package without its protection).
    void warn(const QString& file, const QString& what) { warnings_.push_back({file, what}); }
    const std::vector<Problem>& warnings() const { return warnings_; }

    int configFiles = 0;
    int questionFiles = 0;
    int lessonFolders = 0;

private:
    std::vector<Problem> problems_;
    std::vector<Problem> warnings_;
};

// What the package holds, for the settings that name one of its programs.
struct PackageIndex {
    QSet<QString> programNames; // file names of the executable files anywhere in the package
    QSet<QString> folderNames;
};

// A folder (with its trailing "/") that holds an mc.ini: the file's sections and keys against the
// keys of the programs beside it, its folder values, the files and programs it names, and, when
// the test reads it, the question file, the registration file and the two table files.
void CheckConfigFolder(const QString& folder, const PackageIndex& package, Report& report);

// A name as the program in configFolder (with its trailing "/") sees it: a relative name is taken
// against that folder, its working directory when the package's shell starts it.
QString ResolveName(const QString& configFolder, const QString& name);

// The programs in a folder that read an mc.ini beside them.
QStringList ConfigReadersIn(const QString& folder);

// Warnings for the test's files in the folder (with its trailing "/") of its mc.ini when they lack
// the protection the Debian package gives them (recorder set-user-ID, answers unreadable,
// statistics unwritable by others).
void CheckProtection(const QString& folder, knowledgetest::TestFiles& files, Report& report);

// A folder (with its trailing "/") that holds a dano.dat: its size, every variant's answers by the
// lesson's own check, and every picture the lesson loads.
void CheckLessonFolder(const QString& folder, Report& report);

// Every folder under root (root included) that holds an mc.ini or a dano.dat, or a program that
// needs one of them.
void CheckPackage(const QString& root, Report& report);

} // namespace courseadmin::check
