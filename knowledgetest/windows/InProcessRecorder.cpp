// The window's default recorder, in its own file: the program passes the recorder process beside
// it, so it never links this one nor the database libraries that come with it.

#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/windows/TForm1.h"

namespace knowledgetest {

std::unique_ptr<TestRecorder> TForm1::InProcessRecorder(TestFiles& files,
                                                        const RunSettings& settings) {
    return std::make_unique<LocalRecorder>(files, settings, QuestionDraw::SeedFromClock());
}

} // namespace knowledgetest
