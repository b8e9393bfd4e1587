#pragma once

// The start of the test's programs, the window and the recorder alike: mc.ini in the test's
// folder, the settings it gives with their limits applied, the files they name, and the recorder
// made on those files. Each program says only how its recorder is made (the window: the recorder
// process or one in its own process; the recorder: the local recorder on the files).

#include "knowledgetest/core/TestSettings.h"

#include <QString>
#include <memory>
#include <utility>

namespace knowledgetest {

// mc.ini read, the limits applied and the files named.
struct TestSetup {
    RunSettings settings;
    std::unique_ptr<TestFiles> files; // held apart: the recorder keeps a reference to it
};

// Reads folder + "mc.ini" (folder ends with "/"); missing keys give their defaults.
TestSetup ReadTestSetup(const QString& folder);

template <class Recorder>
struct StartedTest {
    RunSettings settings;
    std::unique_ptr<TestFiles> files;
    std::unique_ptr<Recorder> recorder; // declared after files: it goes first
};

// The whole start: ReadTestSetup, then makeRecorder(files, settings), which returns a
// std::unique_ptr to the recorder. Throws the common::AppError of the recorder's making (a
// recorder process that cannot start) unchanged.
template <class MakeRecorder>
auto StartTest(const QString& folder, MakeRecorder&& makeRecorder) {
    TestSetup setup = ReadTestSetup(folder);
    auto recorder = std::forward<MakeRecorder>(makeRecorder)(*setup.files, setup.settings);
    using Recorder = typename decltype(recorder)::element_type;
    return StartedTest<Recorder>{setup.settings, std::move(setup.files), std::move(recorder)};
}

} // namespace knowledgetest
