// The recorder's side of the line protocol (RecorderProtocol.h). It is a file of its own so that
// a program that only speaks the protocol (a lesson window's journal client, the test window) does
// not link the recorder, its tables and their database libraries.

#include "common/core/AppError.h"
#include "knowledgetest/core/RecorderProtocol.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

// A count or a number of the protocol: decimal digits only, at most nine of them.
std::optional<qint32> Number(const QString& text) {
    if (text.isEmpty() || text.size() > 9) {
        return std::nullopt;
    }
    qint32 value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (ch.unicode() - u'0');
    }
    return value;
}

QString Flag(bool value) {
    return value ? u"1"_s : u"0"_s;
}

SessionRequest RequestKind(const QString& request) {
    if (request == u"begin"_s) {
        return SessionRequest::Begin;
    }
    if (request == u"question"_s) {
        return SessionRequest::Question;
    }
    if (request == u"answer"_s) {
        return SessionRequest::Answer;
    }
    if (request == u"finish"_s) {
        return SessionRequest::Finish;
    }
    if (request == u"review"_s) {
        return SessionRequest::Review;
    }
    if (request == u"rowcount"_s || request == u"rowrange"_s) {
        return SessionRequest::Statistics;
    }
    return SessionRequest::Other;
}

} // namespace

RecorderServer::RecorderServer(LocalRecorder& recorder, std::function<void(const QString&)> log,
                               FileRight* fileRight)
    : recorder_(recorder), log_(std::move(log)), fileRight_(fileRight) {}

QByteArray RecorderServer::Reply(const QString& kind, const QStringList& values) const {
    return EncodeLine(QStringList{QString::number(sequence_), kind} + values);
}

QByteArray RecorderServer::Refuse(const QString& why, QByteArrayView line, qint32 sequence) {
    log_(u"testrecorder: отклонено ("_s + why + u"): "_s +
         QString::fromUtf8(line.first(std::min<qsizetype>(line.size(), 200))));
    ended_ = true;
    // The text is shown to the user as it is.
    return EncodeLine({QString::number(sequence), u"refused"_s,
                       u"Регистратор теста отклонил запрос программы теста: "_s + why});
}

QByteArray RecorderServer::RecorderRefused(const QString& text) {
    log_(u"testrecorder: "_s + text);
    ended_ = true;
    return Reply(u"refused"_s, {text});
}

QByteArray RecorderServer::Refused(SessionRefusal refusal, SessionRequest request,
                                   QByteArrayView line) {
    switch (refusal) {
    case SessionRefusal::OutOfOrder:
        return Refuse(u"запрос не по порядку"_s, line, sequence_);
    case SessionRefusal::QuestionNotDue:
        return Refuse(u"вопрос сейчас не положен"_s, line, sequence_);
    case SessionRefusal::ChoiceOutOfRange:
        return Refuse(u"неверный ответ"_s, line, sequence_);
    case SessionRefusal::TestNotOver:
        return Refuse(u"тест еще не окончен"_s, line, sequence_);
    case SessionRefusal::AnswerOutOfOrder:
    case SessionRefusal::ReviewOutOfOrder:
        break;
    }
    return RecorderRefused(RefusalText(request));
}

QByteArray RecorderServer::Handle(QByteArrayView line) {
    const std::optional<QStringList> decoded = DecodeLine(line);
    if (!decoded) {
        return Refuse(u"запрос искажен"_s, line);
    }
    const std::optional<qint32> sequence = decoded->size() >= 2 ? Number(decoded->front()) : 0;
    // A number that is not new could be taken for the answer to an earlier request.
    if (!sequence || *sequence <= sequence_) {
        return Refuse(u"номер запроса не по порядку"_s, line);
    }
    sequence_ = *sequence;
    if (ended_) {
        return Refuse(u"сеанс уже окончен"_s, line, sequence_);
    }
    const QStringList f = decoded->mid(1);
    const QString& request = f.front();
    const auto arguments = [&](qsizetype count) { return f.size() == count + 1; };
    const auto ok = [&](const QStringList& values) { return Reply(u"ok"_s, values); };

    if (!greeted_) {
        if (request != u"hello"_s || !arguments(1)) {
            return Refuse(u"запрос до приветствия"_s, line, sequence_);
        }
        if (Number(f[1]) != kRecorderProtocolVersion) {
            return Refuse(u"версия протокола не поддерживается"_s, line, sequence_);
        }
        greeted_ = true;
        return ok({QString::number(kRecorderProtocolVersion)});
    }
    // After the result only the review and the statistics (a finish whose reply was lost ends the
    // session by its number, so a second one is out of order); no question before the begin. A
    // finish that failed to store its result may come again: the test is not finished yet.
    const RecorderSession& session = recorder_.session();
    const SessionRequest kind = RequestKind(request);
    if (const auto refusal = session.OrderRefusal(kind)) {
        return Refused(*refusal, kind, line);
    }
    const auto withFiles = [&](auto call) {
        const FileRight::Held held(fileRight_);
        return call();
    };
    try {
        if (request == u"journal"_s && journal_ != nullptr) {
            return ok(withFiles([&] { return journal_->Record(f.mid(1)); }));
        }
        if (request == u"registration"_s && arguments(0)) {
            const RegistrationRecord r = withFiles([&] { return recorder_.Registration(); });
            return ok({r.Family, r.Name, r.FN, r.Group, r.NZ});
        }
        if (request == u"begin"_s && arguments(0)) {
            const qint64 attempt = withFiles([&] {
                recorder_.BeginTest();
                return recorder_.attempt();
            });
            return ok({QString::number(attempt)});
        }
        if (request == u"question"_s && arguments(0)) {
            // The recorder draws: a window never picks the questions it knows.
            if (const auto refusal = session.QuestionRefusal()) {
                return Refused(*refusal, kind, line);
            }
            const qint32 number = recorder_.DrawQuestion();
            const QuestionItem q = withFiles([&] { return recorder_.Question(number); });
            return ok({QString::number(number), q.text, q.pageFile, q.pagePath, q.options[0],
                       q.options[1], q.options[2], q.options[3], q.options[4]});
        }
        if (request == u"answer"_s && arguments(3)) {
            const auto ordinal = Number(f[1]);
            const auto number = Number(f[2]);
            const auto chosen = Number(f[3]);
            if (!ordinal || !number || !chosen) {
                return Refuse(u"неверный ответ"_s, line, sequence_);
            }
            const GivenAnswer given{*ordinal, *number, *chosen};
            if (const auto refusal = session.AnswerRefusal(given)) {
                return Refused(*refusal, kind, line);
            }
            const AnswerVerdict v = withFiles([&] { return recorder_.Answer(given); });
            return ok(
                {Flag(v.right), QString::number(v.rightCount), QString::number(v.wrongCount)});
        }
        if (request == u"finish"_s && arguments(0)) {
            if (const auto refusal = session.FinishRefusal()) {
                return Refused(*refusal, kind, line);
            }
            const TestResult r = withFiles([&] { return recorder_.Finish(); });
            return ok({QString::number(r.rightCount), QString::number(r.wrongCount),
                       QString::number(r.grade), Flag(r.passed), r.accessError});
        }
        if (request == u"review"_s && arguments(1)) {
            const auto number = Number(f[1]);
            if (!number) {
                return Refuse(u"неверный номер вопроса"_s, line, sequence_);
            }
            if (const auto refusal = session.ReviewRefusal(*number)) {
                return Refused(*refusal, kind, line);
            }
            const ReviewItem r = withFiles([&] { return recorder_.Review(*number); });
            return ok({r.text, r.correctText, r.pageFile, r.pagePath});
        }
        if (request == u"rowcount"_s && arguments(0)) {
            const qint32 count = withFiles([&] { return recorder_.ResultRowCount(); });
            return ok({QString::number(count)});
        }
        if (request == u"rowrange"_s && arguments(2)) {
            const auto first = Number(f[1]);
            const auto count = Number(f[2]);
            if (!first || !count || *count > kMaxResultRowsPerRequest) {
                return Refuse(u"неверный диапазон строк"_s, line, sequence_);
            }
            // The recorder checks the range against the table as it is now.
            const std::vector<QStringList> rows =
                withFiles([&] { return recorder_.ResultRowRange(*first, *count); });
            QByteArray reply = ok({QString::number(rows.size())});
            for (const QStringList& row : rows) {
                reply += Reply(u"row"_s, row);
            }
            return reply;
        }
    } catch (const RecorderRefusal& refusal) {
        // The recorder's own rules (the account, the limits of attempts): the session ends here.
        return RecorderRefused(refusal.text());
    } catch (const common::AppError& error) {
        // The files' errors, for the user to read; the request may come again.
        const QString& text = error.text();
        log_(u"testrecorder: "_s + text);
        return Reply(u"retry"_s, {text});
    }
    return Refuse(u"неизвестный запрос"_s, line, sequence_);
}

} // namespace knowledgetest
