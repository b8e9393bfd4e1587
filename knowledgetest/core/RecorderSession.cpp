/*
 * Keeps the order of one test as a small state machine: begun, then questions asked and answered
 * in turn, then finished. The refusal methods only judge a request, while Begun, Draw, Asked,
 * Answered and Finished change the state and throw std::logic_error when called out of order. A
 * caller can therefore check first and move the state once its own work has succeeded. A
 * question's number passes from drawn_ to pending_ to answered_, so at most one question is open
 * at a time.
 */
#include "knowledgetest/core/RecorderSession.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace knowledgetest {

RecorderSession::RecorderSession(const RunSettings& settings, std::uint32_t seed)
    : settings_(settings), draw_(seed) {}

qint32 RecorderSession::questionsInTest() const {
    // A setting of 0 or less still makes a test of one question, so a finish needs at least one
    // answer.
    return std::max<qint32>(settings_.nQuestionsTest, 1);
}

std::optional<SessionRefusal> RecorderSession::OrderRefusal(SessionRequest request) const {
    if (finished_) {
        if (request == SessionRequest::Review || request == SessionRequest::Statistics) {
            return std::nullopt;
        }
        return SessionRefusal::OutOfOrder;
    }
    const bool inTest = request == SessionRequest::Question || request == SessionRequest::Answer ||
                        request == SessionRequest::Finish;
    // Review and statistics requests pass here even before the begin; ReviewRefusal turns early
    // reviews away itself, with its own refusal.
    if ((!begun_ && inTest) || (begun_ && request == SessionRequest::Begin)) {
        return SessionRefusal::OutOfOrder;
    }
    return std::nullopt;
}

std::optional<SessionRefusal> RecorderSession::QuestionRefusal() const {
    if (const auto refusal = OrderRefusal(SessionRequest::Question)) {
        return refusal;
    }
    // With 20 questions in the test and 20 answered, 20 >= 20 refuses another; an open question
    // must be answered before the next.
    if (!settings_.hasQuestions || pending_ || answered() >= questionsInTest()) {
        return SessionRefusal::QuestionNotDue;
    }
    return std::nullopt;
}

std::optional<SessionRefusal> RecorderSession::QuestionRefusal(qint32 number) const {
    if (const auto refusal = QuestionRefusal()) {
        return refusal;
    }
    // An open question has already been refused above, so a repeat can only be among the answered
    // numbers.
    if (number < 1 || std::find(answered_.begin(), answered_.end(), number) != answered_.end()) {
        return SessionRefusal::QuestionNotDue;
    }
    return std::nullopt;
}

std::optional<SessionRefusal> RecorderSession::AnswerRefusal(const GivenAnswer& answer) const {
    if (const auto refusal = OrderRefusal(SessionRequest::Answer)) {
        return refusal;
    }
    // 0 is in range: it stands for no choice, which IsRightAnswer never counts as right.
    if (answer.chosen < 0 || answer.chosen > 5) {
        return SessionRefusal::ChoiceOutOfRange;
    }
    // With 4 answered, only ordinal 5 for the open question is accepted. A repeated answer fails
    // because answering clears pending_.
    if (!pending_ || answer.number != *pending_ || answer.ordinal != answered() + 1) {
        return SessionRefusal::AnswerOutOfOrder;
    }
    return std::nullopt;
}

std::optional<SessionRefusal> RecorderSession::FinishRefusal() const {
    if (const auto refusal = OrderRefusal(SessionRequest::Finish)) {
        return refusal;
    }
    if (answered() != questionsInTest()) {
        return SessionRefusal::TestNotOver;
    }
    return std::nullopt;
}

std::optional<SessionRefusal> RecorderSession::ReviewRefusal(qint32 number) const {
    if (const auto refusal = OrderRefusal(SessionRequest::Review)) {
        return refusal;
    }
    if (!finished_ || std::find(answered_.begin(), answered_.end(), number) == answered_.end()) {
        return SessionRefusal::ReviewOutOfOrder;
    }
    return std::nullopt;
}

void RecorderSession::Begun() {
    if (OrderRefusal(SessionRequest::Begin)) {
        throw std::logic_error("RecorderSession::Begun out of order");
    }
    begun_ = true;
}

qint32 RecorderSession::Draw() {
    if (QuestionRefusal()) {
        throw std::logic_error("RecorderSession::Draw out of order");
    }
    // The number is kept until Asked clears it, so a second call before then returns the same one
    // and uses up no further draw.
    if (!drawn_) {
        drawn_ = draw_.Next(settings_.nQuestions);
    }
    return *drawn_;
}

void RecorderSession::Asked(qint32 number) {
    if (QuestionRefusal(number)) {
        throw std::logic_error("RecorderSession::Asked out of order");
    }
    // Clearing drawn_ makes the next Draw pick a new number, and pending_ holds that draw off
    // until Answered.
    drawn_.reset();
    pending_ = number;
}

void RecorderSession::Answered() {
    // Only an open question is needed here; the answer's own values are judged by AnswerRefusal.
    if (!pending_ || finished_) {
        throw std::logic_error("RecorderSession::Answered out of order");
    }
    answered_.push_back(*pending_);
    pending_.reset();
}

void RecorderSession::Finished() {
    if (FinishRefusal()) {
        throw std::logic_error("RecorderSession::Finished out of order");
    }
    // Nothing here sets this back: from now on OrderRefusal lets only reviews and statistics
    // through.
    finished_ = true;
}

QString RefusalText(SessionRequest request) {
    const QString what = [request] {
        switch (request) {
        case SessionRequest::Begin:
            return u"второе начало теста"_s;
        case SessionRequest::Question:
            return u"вопрос не по порядку"_s;
        case SessionRequest::Answer:
            return u"ответ не по порядку"_s;
        case SessionRequest::Finish:
            return u"окончание теста не по порядку"_s;
        case SessionRequest::Review:
            return u"просмотр вопроса не по порядку"_s;
        case SessionRequest::Statistics:
        case SessionRequest::Other:
            break;
        }
        return u"запрос не по порядку"_s;
    }();
    return u"Регистратор теста отклонил "_s + what;
}

} // namespace knowledgetest
