// Each program of the package started offscreen, as it is, in a folder whose mc.ini, question
// file, registration file or dano.dat is binary garbage, empty, huge, in the wrong encoding or
// unreadable. The preloaded window probe (WindowProbe.cpp) reports from inside the program
// whether its main window shows, whether its event loop stays alive, and what some controls show.
// Every program must show its window, behave as it does for missing or unusable data, keep its
// event loop running and end on SIGTERM by that signal, not by a crash.

#include "common/core/TextDecoding.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/tests/TestServer.h"
#include "lessons/registry/LessonRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

extern char** environ;

namespace {

enum class Program { Shell, PageReader, Test, Lesson };
enum class Target { McIni, Questions, Registration, Dano };
enum class Content { Garbage, Empty, Huge, Utf16, Koi8, Short, NanInf, Folder, SymlinkLoop, Fifo };

struct ProgramInfo {
    Program program;
    std::string name;
    std::string path;
    bool copyIntoFolder; // reads mc.ini beside its own file (/proc/self/exe): run a copy there
    const lessons::LessonDescriptor* lesson = nullptr; // a lesson's program: its lesson
};

// The shell, the reader and the test, then every program of every lesson of the registry where
// its lesson's build puts it (lessons/<lesson>/app/): a program that is not there fails its cases.
const std::vector<ProgramInfo>& Programs() {
    static const std::vector<ProgramInfo> programs = [] {
        std::vector<ProgramInfo> all = {
            {Program::Shell, "shell", SHELL_PROGRAM, true},
            {Program::PageReader, "pagereader", PAGEREADER_PROGRAM, true},
            {Program::Test, "test", TEST_PROGRAM, true},
        };
        for (const lessons::LessonDescriptor* lesson : lessons::Lessons()) {
            for (const std::string_view program : lesson->programs) {
                all.push_back({Program::Lesson, std::string(program),
                               LESSONS_BINARY_DIR "/" + std::string(lesson->name) + "/app/" +
                                   std::string(program),
                               false, lesson});
            }
        }
        return all;
    }();
    return programs;
}

const char* Name(Target t) {
    switch (t) {
    case Target::McIni:
        return "McIni";
    case Target::Questions:
        return "Questions";
    case Target::Registration:
        return "Registration";
    case Target::Dano:
        return "Dano";
    }
    return "";
}

const char* Name(Content c) {
    switch (c) {
    case Content::Garbage:
        return "Garbage";
    case Content::Empty:
        return "Empty";
    case Content::Huge:
        return "Huge";
    case Content::Utf16:
        return "Utf16";
    case Content::Koi8:
        return "Koi8";
    case Content::Short:
        return "Short";
    case Content::NanInf:
        return "NanInf";
    case Content::Folder:
        return "Folder";
    case Content::SymlinkLoop:
        return "SymlinkLoop";
    case Content::Fifo:
        return "Fifo";
    }
    return "";
}

struct HostileCase {
    std::size_t index; // in Programs()
    Program program;
    Target target;
    Content content;
};

const ProgramInfo& Info(const HostileCase& c) {
    return Programs().at(c.index);
}

std::string CaseName(const HostileCase& c) {
    return Info(c).name + "_" + Name(c.target) + "_" + Name(c.content);
}

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << CaseName(c);
}

std::vector<HostileCase> AllCases() {
    const std::vector<Content> textContents = {
        Content::Garbage, Content::Empty,  Content::Huge,        Content::Utf16,
        Content::Koi8,    Content::Folder, Content::SymlinkLoop, Content::Fifo};
    const std::vector<Content> danoContents = {
        Content::Garbage, Content::Empty,  Content::Huge,        Content::Short,
        Content::NanInf,  Content::Folder, Content::SymlinkLoop, Content::Fifo};
    std::vector<HostileCase> cases;
    for (std::size_t index = 0; index < Programs().size(); ++index) {
        const ProgramInfo& p = Programs()[index];
        std::vector<Target> targets;
        switch (p.program) {
        case Program::Shell:
        case Program::PageReader:
            targets = {Target::McIni};
            break;
        case Program::Test:
            targets = {Target::McIni, Target::Questions, Target::Registration};
            break;
        case Program::Lesson:
            targets = {Target::Dano};
            break;
        }
        for (const Target t : targets) {
            for (const Content c : t == Target::Dano ? danoContents : textContents) {
                cases.push_back({index, p.program, t, c});
            }
        }
    }
    return cases;
}

// ---- What the folders hold ---------------------------------------------------------------------

const QString kHeader = u"Заголовок пакета"_s;
const QString kQuestion = u"Сколько волокон в кабеле?"_s;
const QString kNameLine = u"Иванов Иван Иванович"_s;

QString ShellIni() {
    return u"[Texts]\nHeader="_s + kHeader +
           u"\nBtn1_Text=Теория\n[Files]\nFileHTML=start.html\n"_s;
}
QString ReaderIni() {
    return u"[Files]\nFileHTML=page.html\nFileTest=test\n"_s;
}
QString TestIni(int nQuestions) {
    return u"[Files]\nFileAnsQuest=questions.ini\nFileInfReg=registration.ini\nw=results.db\n"
           u"FileTestTable=answers.db\nFileEnableAccess=access.ini\n[TestSettings]\nNQuestions="_s +
           QString::number(nQuestions) +
           u"\nNQuestionsTest=3\n[MiscSettings]\nSpeedShift=0\nDelayItem=1\n"_s;
}
QString QuestionSection(int n) {
    return u"[q"_s + QString::number(n) + u"]\nq="_s + kQuestion +
           u"\na1=Одно\na2=Два\na3=Восемь\na4=Шестнадцать\na5=Тридцать два\nta=3\n"_s;
}
QString Questions() {
    return QuestionSection(1) + QuestionSection(2) + QuestionSection(3);
}
QString Registration() {
    return u"[RegData]\nFamily=Иванов\nName=Иван\nFN=Иванович\nGroup=Г-1\nNZ=07\n"_s;
}

// The sound text of the target, as its program's folder would have it.
QString SoundText(Program p, Target t) {
    switch (t) {
    case Target::McIni:
        return p == Program::Shell        ? ShellIni()
               : p == Program::PageReader ? ReaderIni()
                                          : TestIni(4);
    case Target::Questions:
        return Questions();
    case Target::Registration:
        return Registration();
    case Target::Dano:
        return {};
    }
    return {};
}

QByteArray Garbage(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        b = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

// A huge file: the target's sound text after 100 000 other sections (a question file of 10 MB
// holds 100 000 questions instead).
QByteArray HugeText(Program p, Target t) {
    QByteArray bytes;
    if (t == Target::Questions) {
        bytes.reserve(11 << 20);
        for (int n = 1; n <= 100000; ++n) {
            bytes += QuestionSection(n).toUtf8();
            bytes += "; " + QByteArray(n % 7 == 0 ? 20 : 0, '-') + '\n';
        }
        return bytes;
    }
    for (int n = 1; n <= 100000; ++n) {
        bytes +=
            "[Section" + QByteArray::number(n) + "]\nKey=Value " + QByteArray::number(n) + '\n';
    }
    return bytes + SoundText(p, t).toUtf8();
}

QByteArray Koi8(const QString& text) {
    QStringEncoder encoder("KOI8-R");
    EXPECT_TRUE(encoder.isValid());
    return encoder.encode(text);
}

QByteArray Utf16(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

std::optional<QByteArray> HostileBytes(const HostileCase& c) {
    const QString sound = SoundText(c.program, c.target);
    switch (c.content) {
    case Content::Garbage:
        return Garbage(c.target == Target::Dano ? 4096 : 65536, 7);
    case Content::Empty:
        return QByteArray();
    case Content::Huge:
        return c.target == Target::Dano ? Garbage(10 << 20, 11) : HugeText(c.program, c.target);
    case Content::Utf16:
        return Utf16(sound);
    case Content::Koi8:
        return Koi8(sound);
    case Content::Short:
        return Garbage(1000, 13);
    case Content::NanInf: {
        // Every slot NaN, infinity or minus infinity in turn, little-endian as the file has them.
        QByteArray bytes;
        const quint64 patterns[] = {0x7FF8000000000000ull, 0x7FF0000000000000ull,
                                    0xFFF0000000000000ull};
        for (int slot = 0; slot < 1440 / 8; ++slot) {
            const quint64 bits = patterns[slot % 3];
            for (int b = 0; b < 8; ++b) {
                bytes += static_cast<char>((bits >> (8 * b)) & 0xFF);
            }
        }
        return bytes;
    }
    case Content::Folder:
    case Content::SymlinkLoop:
    case Content::Fifo:
        return std::nullopt;
    }
    return std::nullopt;
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString TargetFile(Target t) {
    switch (t) {
    case Target::McIni:
        return u"mc.ini"_s;
    case Target::Questions:
        return u"questions.ini"_s;
    case Target::Registration:
        return u"registration.ini"_s;
    case Target::Dano:
        return u"dano.dat"_s;
    }
    return {};
}

// ---- Running a program with the probe ----------------------------------------------------------

struct ProbeLog {
    long ticks = 0;
    bool done = false;
    QStringList windows;  // "CLASS NAME TITLE"
    QStringList messages; // texts of the message boxes shown
    std::map<QString, QString> values;
    QStringList notes; // steps that found no control or a disabled button
};

ProbeLog ReadProbe(const QString& file) {
    ProbeLog log;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return log;
    }
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u"tick "_s)) {
            log.ticks = line.mid(5).toLong();
        } else if (line == u"done"_s) {
            log.done = true;
        } else if (line.startsWith(u"window "_s)) {
            log.windows << line.mid(7);
        } else if (line.startsWith(u"message "_s)) {
            log.messages << line.mid(8);
        } else if (line.startsWith(u"missing "_s) || line.startsWith(u"disabled "_s)) {
            log.notes << line;
        } else if (line.startsWith(u"value "_s)) {
            const QString rest = line.mid(6);
            log.values[rest.section(u' ', 0, 0)] = rest.section(u' ', 1);
        }
    }
    return log;
}

struct RunOutcome {
    bool startedWindow = false;
    bool hung = false;
    bool exitedEarly = false;
    int status = 0; // waitpid status
    ProbeLog probe;
    double seconds = 0;
};

// Starts the program in folder, waits for its window and the script, checks that the event loop
// keeps ticking, then sends SIGTERM.
// fileSizeLimit > 0: no file the program writes may grow past that many bytes (a full disk).
RunOutcome RunProgram(const QString& program, const QString& folder, const QString& script,
                      rlim_t fileSizeLimit = 0) {
    RunOutcome outcome;
    const QString probeFile = folder + u"/probe.log"_s;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (!entry.starts_with("ASAN_OPTIONS=") && !entry.starts_with("LD_PRELOAD=")) {
            env.push_back(entry);
        }
    }
    const std::string asan = qEnvironmentVariable("ASAN_OPTIONS").toStdString();
    // The probe is loaded ahead of a sanitizer runtime; tell the runtime that this is wanted.
    env.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0");
    env.push_back("LD_PRELOAD=" + std::string(PROBE_LIBRARY));
    env.push_back("COURSE_PROBE_FILE=" + probeFile.toStdString());
    env.push_back("COURSE_PROBE_SCRIPT=" + script.toStdString());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const std::string path = program.toStdString();
    const std::string dir = folder.toStdString();
    const std::string output = (folder + u"/output.log"_s).toStdString();

    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if (fileSizeLimit > 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::signal(SIGXFSZ, SIG_IGN); // stays ignored across exec: the write fails instead
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execve(path.c_str(), argv, envp.data());
        ::_exit(127);
    }
    EXPECT_GT(pid, 0);
    ::setpgid(pid, pid);

    constexpr qint64 kStartLimitMs = 90000;   // window shown and script run
    constexpr qint64 kSilenceLimitMs = 10000; // no tick for this long: the event loop hangs
    long lastTicks = 0;
    qint64 lastTickAt = 0;
    qint64 doneAt = -1;
    long ticksAtDone = 0;
    while (true) {
        QThread::msleep(100);
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            outcome.exitedEarly = true;
            outcome.status = status;
            break;
        }
        outcome.probe = ReadProbe(probeFile);
        const qint64 now = clock.elapsed();
        if (outcome.probe.ticks != lastTicks) {
            lastTicks = outcome.probe.ticks;
            lastTickAt = now;
        }
        outcome.startedWindow = outcome.startedWindow || !outcome.probe.windows.isEmpty();
        if (outcome.probe.done && doneAt < 0) {
            doneAt = now;
            ticksAtDone = outcome.probe.ticks;
        }
        // Done and a second of further ticks: the event loop is alive after the last step.
        if (doneAt >= 0 && now - doneAt >= 1000 && outcome.probe.ticks >= ticksAtDone + 3) {
            break;
        }
        if ((lastTicks > 0 && now - lastTickAt > kSilenceLimitMs) || now > kStartLimitMs) {
            outcome.hung = true;
            break;
        }
    }
    if (!outcome.exitedEarly) {
        ::kill(pid, SIGTERM);
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = ::waitpid(pid, &outcome.status, WNOHANG) == pid;
            if (!ended) {
                QThread::msleep(100);
            }
        }
        if (!ended) {
            outcome.hung = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &outcome.status, 0);
        }
    }
    ::kill(-pid, SIGKILL); // helper processes the program started (the page engine's)
    outcome.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    outcome.probe = ReadProbe(probeFile);
    return outcome;
}

QString ValueOf(const ProbeLog& log, const QString& name) {
    const auto it = log.values.find(name);
    return it == log.values.end() ? u"<not reported>"_s : it->second;
}

QString Describe(int status) {
    if (WIFEXITED(status)) {
        return u"exit "_s + QString::number(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return u"signal "_s + QString::fromLatin1(::strsignal(WTERMSIG(status)));
    }
    return u"status "_s + QString::number(status);
}

// ---- The cases ---------------------------------------------------------------------------------

class HostileFolder : public testing::TestWithParam<HostileCase> {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "hostile";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            new QCoreApplication(argc, argv);
        }
    }
};

// The script a lesson runs: start on variant 4, look at the first given value, answer every
// problem with 1 in every answer field, check.
// The field that shows problem 1's first given once the lesson starts.
std::string FirstGiven(const lessons::LessonDescriptor& lesson) {
    const std::vector<std::string> givens = lesson.givenFields(1);
    return givens.empty() ? std::string() : givens.front();
}

// A student's whole lesson: the start, the first given of problem 1 read, "1" in each answer field
// of every problem (the lesson's own run parameters name them), then the check.
QString LessonScript(const lessons::LessonDescriptor& lesson) {
    QStringList steps = {u"text Edit1 Иванов"_s, u"index ComboBox1 3"_s, u"click Button1"_s,
                         u"wait"_s, u"value "_s + QString::fromStdString(FirstGiven(lesson))};
    const lessons::LessonParameters parameters = lesson.parameters();
    for (const auto& fields : parameters.answerFields) {
        for (const std::string& field : fields) {
            steps << u"text "_s + QString::fromStdString(field) + u" 1"_s;
        }
        steps << u"click Button2"_s << u"wait"_s << u"click Button4"_s << u"wait"_s;
    }
    steps << u"click Button5"_s << u"wait"_s << u"wait"_s << u"wait"_s;
    return steps.join(u'|');
}

// The texts a lesson's check may fault with.
const QStringList kFaultTexts = {u"Floating point division by zero"_s,
                                 u"Invalid floating point operation"_s,
                                 u"Floating point overflow"_s};

void CopyPictures(const QString& from, const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder + u"/images"_s));
    for (const QString& picture : QDir(from).entryList(QDir::Files)) {
        QFile::copy(from + u'/' + picture, folder + u"/images/"_s + picture);
    }
}

TEST_P(HostileFolder, StartsShowsItsWindowAndNeitherCrashesNorHangs) {
    const HostileCase& c = GetParam();
    const ProgramInfo& info = Info(c);
    ASSERT_TRUE(QFileInfo(QString::fromStdString(info.path)).isExecutable())
        << info.name << " is not built at " << info.path;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();

    // The folder as the program's own, then the target made hostile.
    QString script;
    switch (c.program) {
    case Program::Shell:
        WriteFile(folder + u"/mc.ini"_s, ShellIni().toUtf8());
        script = u"value BitBtn1|wait"_s;
        break;
    case Program::PageReader:
        WriteFile(folder + u"/mc.ini"_s, ReaderIni().toUtf8());
        script = u"wait|wait"_s;
        break;
    case Program::Test:
        WriteFile(folder + u"/mc.ini"_s,
                  TestIni(c.target == Target::Questions && c.content == Content::Huge ? 100001 : 4)
                      .toUtf8());
        WriteFile(folder + u"/questions.ini"_s, Questions().toUtf8());
        WriteFile(folder + u"/registration.ini"_s, Registration().toUtf8());
        knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable,
                                       folder + u"/results.db"_s);
        knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog,
                                       folder + u"/answers.db"_s);
        // The name line (and with it the title's number of questions) comes with the recorder's
        // reply to the start, once it has read mc.ini and the registration file, and the first
        // question with its reply to the first request, once it has read that question: each is
        // waited for where its file is the one made hostile and still readable (a huge file takes
        // seconds under the sanitizer on a loaded machine).
        if (c.target == Target::Registration ||
            (c.target == Target::McIni &&
             (c.content == Content::Huge || c.content == Content::Koi8))) {
            script = u"wait|wait|wait|wait|wait|filled Label5|value Label2|value RadioButton3"_s;
        } else if (c.target == Target::Questions &&
                   (c.content == Content::Huge || c.content == Content::Koi8)) {
            script = u"wait|wait|wait|wait|wait|filled Label2|value RadioButton3|value Label5"_s;
        } else {
            script = u"wait|wait|wait|wait|wait|value Label2|value RadioButton3|value Label5"_s;
        }
        break;
    case Program::Lesson:
        CopyPictures(QStringLiteral(COURSE_BINARY_DIR "/") +
                         QString::fromUtf8(info.lesson->name.data(),
                                           static_cast<qsizetype>(info.lesson->name.size())) +
                         u"/images"_s,
                     folder);
        script = LessonScript(*info.lesson);
        break;
    }
    const QString target = folder + u'/' + TargetFile(c.target);
    QFile::remove(target);
    if (const auto bytes = HostileBytes(c)) {
        WriteFile(target, *bytes);
    } else if (c.content == Content::Folder) {
        ASSERT_TRUE(QDir().mkdir(target));
    } else if (c.content == Content::Fifo) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0644), 0); // no writer, ever
    } else {
        ASSERT_TRUE(QFile::link(target, target)); // a link to itself: opening it fails (ELOOP)
    }
    QString program = QString::fromStdString(info.path);
    if (info.copyIntoFolder) {
        const QString copy = folder + u'/' + QString::fromStdString(info.name);
        ASSERT_TRUE(QFile::copy(program, copy));
        program = copy;
        if (c.program == Program::Test) { // the window's recorder lies beside it
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(TEST_RECORDER_PROGRAM), folder + u"/testrecorder"_s));
        }
    }

    const RunOutcome r = RunProgram(program, folder, script);
    std::cout << CaseName(c) << ": " << Describe(r.status).toStdString() << " after " << r.seconds
              << " s, " << r.probe.ticks
              << " ticks; windows: " << r.probe.windows.join(u" / "_s).toStdString()
              << "; messages: " << r.probe.messages.join(u" / "_s).toStdString()
              << "; notes: " << r.probe.notes.join(u" / "_s).toStdString() << "; values:";
    for (const auto& [name, value] : r.probe.values) {
        std::cout << " " << name.toStdString() << "=[" << value.left(60).toStdString() << "]";
    }
    std::cout << "\n";

    EXPECT_FALSE(r.exitedEarly) << "ended by itself: " << Describe(r.status).toStdString();
    EXPECT_FALSE(r.hung) << "the event loop stopped ticking or the script never finished";
    EXPECT_TRUE(r.startedWindow) << "no window was shown";
    EXPECT_TRUE(r.probe.done);
    EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGTERM)
        << "ended by " << Describe(r.status).toStdString() << ", not by SIGTERM";
    for (const QString& w : r.probe.windows) {
        for (const QString& shown : {u"NAN"_s, u"INF"_s}) {
            EXPECT_FALSE(w.contains(shown)) << w.toStdString();
        }
    }

    // What the program shows: as for a missing file, or the sound text where the file still
    // holds it (a huge file with the real section at its end, a KOI8-R file read as
    // Windows-1251).
    const bool readable = c.content == Content::Huge || c.content == Content::Koi8;
    const auto expectedText = [&](const QString& sound) {
        if (c.content == Content::Koi8) {
            return common::DecodeWindows1251(Koi8(sound));
        }
        return readable ? sound : QString();
    };
    // The main window's last title: the test's window keeps drawing itself while its recorder
    // answers, so it may be seen before its caption is set.
    const auto titleOfMain = [&]() {
        if (r.probe.windows.isEmpty()) {
            return QString();
        }
        const QString main = r.probe.windows.front().section(u' ', 0, 1) + u' ';
        QString title;
        for (const QString& w : r.probe.windows) {
            if (w.startsWith(main)) {
                title = w.section(u' ', 2);
            }
        }
        return title;
    };
    switch (c.program) {
    case Program::Shell:
        EXPECT_EQ(titleOfMain(), expectedText(kHeader));
        EXPECT_EQ(ValueOf(r.probe, u"BitBtn1"_s), expectedText(u"Теория"_s));
        break;
    case Program::Test:
        if (c.target == Target::McIni) {
            if (readable) {
                EXPECT_EQ(titleOfMain(), u"Тест  (3 вопр.)"_s);
                EXPECT_TRUE(r.probe.messages.isEmpty());
            } else {
                // No table files named: the test refuses before the first question.
                EXPECT_EQ(titleOfMain(), u"Тест  (10 вопр.)"_s);
                ASSERT_FALSE(r.probe.messages.isEmpty());
            }
        } else if (c.target == Target::Questions) {
            EXPECT_TRUE(r.probe.messages.isEmpty());
            EXPECT_EQ(ValueOf(r.probe, u"Label2"_s), expectedText(kQuestion));
            EXPECT_EQ(ValueOf(r.probe, u"RadioButton3"_s), expectedText(u"Восемь"_s));
        } else {
            EXPECT_TRUE(r.probe.messages.isEmpty());
            const QString line = expectedText(kNameLine);
            EXPECT_EQ(ValueOf(r.probe, u"Label5"_s), line.isEmpty() ? u"  "_s : line);
        }
        break;
    case Program::Lesson: {
        // A file with no data for the variant leaves the table at zeros, as a missing file does.
        const QString given = ValueOf(r.probe, QString::fromStdString(FirstGiven(*info.lesson)));
        if (c.content == Content::Empty || c.content == Content::Folder ||
            c.content == Content::SymlinkLoop || c.content == Content::Fifo) {
            EXPECT_EQ(given, u"0"_s);
        } else {
            EXPECT_FALSE(given.isEmpty());
        }
        if (c.content != Content::NanInf) {
            for (const QString& shown : {u"NAN"_s, u"INF"_s}) {
                EXPECT_FALSE(given.contains(shown)) << given.toStdString();
            }
        }
        // The check either shows its results or stops at a fault with the fault's text.
        bool results = false;
        for (const QString& w : r.probe.windows) {
            results = results || w.contains(u"TForm2"_s);
        }
        bool fault = false;
        for (const QString& m : r.probe.messages) {
            fault = fault || kFaultTexts.contains(m);
            EXPECT_TRUE(kFaultTexts.contains(m)) << "unexpected message: " << m.toStdString();
        }
        EXPECT_TRUE(results || fault);
        break;
    }
    case Program::PageReader:
        EXPECT_TRUE(r.probe.messages.isEmpty());
        break;
    }
}

// The real test program on a full disk: the first answer's row cannot be written. The student sees
// the error naming the table file, the answer is not counted, and the table stays sound.
TEST_F(HostileFolder, FullDiskStopsTheAnswerWithAnErrorNamingTheTable) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    WriteFile(folder + u"/mc.ini"_s, TestIni(4).toUtf8());
    WriteFile(folder + u"/questions.ini"_s, Questions().toUtf8());
    WriteFile(folder + u"/registration.ini"_s, Registration().toUtf8());
    knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable,
                                   folder + u"/results.db"_s);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, folder + u"/answers.db"_s);
    const QString program = folder + u"/test"_s;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_PROGRAM), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_RECORDER_PROGRAM), folder + u"/testrecorder"_s));

    // Short rows fill the AnswerLog's page as far as they fit, so that the test's answer needs a
    // page more than the file has room for (the start's attempt row still fits its own page).
    const QString answers = folder + u"/answers.db"_s;
    const QString fitted = folder + u"/fitted.db"_s;
    for (qint64 size = QFileInfo(answers).size();;) {
        QFile::remove(fitted);
        ASSERT_TRUE(QFile::copy(answers, fitted));
        knowledgetest::AppendAnswer(answers, {QDate(2000, 1, 1), QTime(0, 0), {}, 1, 1, 1, false});
        if (QFileInfo(answers).size() != size) {
            ASSERT_TRUE(QFile::remove(answers));
            ASSERT_TRUE(QFile::rename(fitted, answers));
            break;
        }
    }
    const auto limit = static_cast<rlim_t>(QFileInfo(answers).size());
    const RunOutcome r =
        RunProgram(program, folder,
                   u"wait|wait|wait|value Edit3|value Edit2|click RadioButton3|click BitBtn1|wait|"
                   u"wait|wait|value Edit3|value Edit2|value Edit1"_s,
                   limit);
    std::cout << "full disk: " << Describe(r.status).toStdString()
              << "; messages: " << r.probe.messages.join(u" / "_s).toStdString()
              << "; notes: " << r.probe.notes.join(u" / "_s).toStdString() << "\n";
    EXPECT_FALSE(r.exitedEarly) << Describe(r.status).toStdString();
    EXPECT_FALSE(r.hung);
    EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGTERM);
    ASSERT_EQ(r.probe.messages.size(), 1) << r.probe.messages.join(u" / "_s).toStdString();
    EXPECT_TRUE(r.probe.messages[0].startsWith(u"Не удается записать строку в таблицу в файле "_s +
                                               folder + u"/answers.db"_s))
        << r.probe.messages[0].toStdString();
    // The right answer was not counted: the counters are as before it.
    std::map<QString, QStringList> values;
    QFile log(folder + u"/probe.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    for (const QByteArray& raw : log.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u"value "_s)) {
            values[line.section(u' ', 1, 1)] << line.section(u' ', 2);
        }
    }
    ASSERT_EQ(values[u"Edit3"_s].size(), 2);
    std::cout << "counters before and after: right "
              << values[u"Edit3"_s].join(u" -> "_s).toStdString() << ", wrong "
              << values[u"Edit2"_s].join(u" -> "_s).toStdString() << ", verdict ["
              << values[u"Edit1"_s].value(0).toStdString() << "]\n";
    EXPECT_EQ(values[u"Edit3"_s][1], values[u"Edit3"_s][0]);
    EXPECT_EQ(values[u"Edit2"_s][1], values[u"Edit2"_s][0]);
    EXPECT_NE(values[u"Edit1"_s].value(0), u"Правильно!"_s);
}

// The real test program and its recorder with both tables on a PostgreSQL server, as a
// department's classroom computer has them: a whole test of three questions is recorded there,
// and the statistics view shows the server's rows.
TEST_F(HostileFolder, WholeTestWithBothTablesOnAServer) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const knowledgetest::pgtest::ScratchDatabase db;
    const QString uri = db.uri();
    knowledgetest::CreateTableFile(knowledgetest::TableKind::ResultTable, uri);
    knowledgetest::CreateTableFile(knowledgetest::TableKind::AnswerLog, uri);
    knowledgetest::AppendResult(
        uri, {QDate(2026, 12, 20), QTime(9, 5, 7), {u"Прежний"_s, {}, {}, {}, {}}, 1, 2, 1});
    QString ini = TestIni(4);
    ini.replace(u"w=results.db"_s, u"z=/nonexistent/\nw="_s + uri);
    ini.replace(u"FileTestTable=answers.db"_s, u"FileTestTable="_s + uri);
    WriteFile(folder + u"/mc.ini"_s, ini.toUtf8());
    WriteFile(folder + u"/questions.ini"_s, Questions().toUtf8());
    WriteFile(folder + u"/registration.ini"_s, Registration().toUtf8());
    const QString program = folder + u"/test"_s;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_PROGRAM), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_RECORDER_PROGRAM), folder + u"/testrecorder"_s));

    const QString answer = u"click RadioButton3|click BitBtn1|wait|wait|"_s;
    const RunOutcome r = RunProgram(program, folder,
                                    u"wait|wait|"_s + answer + answer + answer +
                                        u"value Label17|value Label21|click BitBtn4|wait|wait"_s);
    EXPECT_FALSE(r.exitedEarly) << Describe(r.status).toStdString();
    EXPECT_FALSE(r.hung);
    EXPECT_TRUE(r.probe.messages.isEmpty()) << r.probe.messages.join(u" / "_s).toStdString();
    EXPECT_EQ(ValueOf(r.probe, u"Label17"_s), u"3"_s);
    EXPECT_EQ(ValueOf(r.probe, u"Label21"_s), u"5"_s);
    EXPECT_EQ(db.rows(u"SELECT \"Family\", \"Nquest\", \"N_ans\", res FROM \"AnswerLog\" "
                      u"ORDER BY \"Row_\""_s),
              (QStringList{u"Иванов|1|3|Пр."_s, u"Иванов|2|3|Пр."_s, u"Иванов|3|3|Пр."_s}));
    EXPECT_EQ(db.rows(u"SELECT \"Family\", t_ansv, f_ansv, res FROM \"ResultTable\" "
                      u"ORDER BY \"Row_\""_s),
              (QStringList{u"Прежний|1|2|1"_s, u"Иванов|3|0|5"_s}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFolder, testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

} // namespace
