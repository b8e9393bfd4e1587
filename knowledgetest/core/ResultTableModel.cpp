/*
 * Serves a read-only grid from a row source, one page at a time. Opening replaces the source and
 * the row count together inside a model reset; from then on data() turns a row index into a page
 * number and a place in that page, and the page is fetched on first use and kept in a small cache.
 * Cell text is formatted per column, dates and times through the locale. A page that fails to read
 * shows as blank cells, while a recorder that cannot count its rows leaves the model closed and
 * the error goes to the caller.
 */
#include "knowledgetest/core/ResultTableModel.h"

#include "common/core/AppError.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

constexpr int kPageRows = 200;
constexpr std::size_t kPagesKept = 16;
constexpr int kDateColumn = 0;
constexpr int kTimeColumn = 1;

// The locale's long time format without its time-zone part: 14:05:09.
QString TimeFormatOf(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Drops a run of the letter t that stands as a word, with the blanks before it: "HH:mm:ss
    // tttt" becomes "HH:mm:ss".
    format.remove(QRegularExpression(u"\\s*\\bt+\\b"_s));
    return format.trimmed();
}

} // namespace

// The format is taken from locale_, since the parameter has been moved from by then; locale_ must
// stay declared before timeFormat_.
ResultTableModel::ResultTableModel(QLocale locale, QObject* parent)
    : QAbstractTableModel(parent), locale_(std::move(locale)), timeFormat_(TimeFormatOf(locale_)) {}

ResultTableModel::~ResultTableModel() = default;

const QStringList& ResultTableModel::ColumnTitles() {
    static const QStringList titles{u"Дата"_s,     u"Время"_s,  u"Фамилия"_s, u"Имя"_s,
                                    u"Отчество"_s, u"Группа"_s, u"№ зач."_s,  u"Верно"_s,
                                    u"Неверно"_s,  u"Оценка"_s};
    return titles;
}

namespace {

// The recorder's result table, in pages of at most kMaxResultRowsPerRequest rows.
class RecorderRows final : public ResultRowSource {
public:
    explicit RecorderRows(TestRecorder& recorder) : recorder_(recorder) {}

    std::vector<QVariantList> Rows(int first, int count) override {
        std::vector<QVariantList> rows;
        for (const QStringList& fields : recorder_.ResultRowRange(first, count)) {
            QVariantList row;
            for (const QString& field : fields) {
                row << field;
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    TestRecorder& recorder_;
};

} // namespace

void ResultTableModel::show(std::unique_ptr<ResultRowSource> source, int rows) {
    beginResetModel();
    pages_.clear();
    source_ = std::move(source);
    // Without a source the count is 0 whatever was passed, and a negative count becomes 0.
    rows_ = source_ ? std::max(rows, 0) : 0;
    endResetModel();
}

void ResultTableModel::openRecorder(TestRecorder& recorder) {
    int rows = 0;
    try {
        rows = recorder.ResultRowCount();
    } catch (...) {
        // A table shown earlier goes too, so its rows do not stay on display after a failed
        // opening.
        close();
        throw;
    }
    show(std::make_unique<RecorderRows>(recorder), rows);
}

void ResultTableModel::close() {
    show(nullptr, 0);
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ColumnTitles().size());
}

const std::vector<QVariantList>& ResultTableModel::page(int pageIndex) const {
    if (const auto found = pages_.find(pageIndex); found != pages_.end()) {
        return found->second;
    }
    if (pages_.size() >= kPagesKept) {
        // The cache is emptied as a whole, which ends the life of the references page() returned
        // earlier: finish with one before asking for another.
        pages_.clear();
    }
    const int first = pageIndex * kPageRows;
    // The last page is short: of 450 rows, page 2 starts at row 400 and asks for 50.
    const int count = std::min(kPageRows, rows_ - first);
    // A page that cannot be read stays empty (and is not asked for again while kept): the grid
    // cannot take an exception.
    std::vector<QVariantList> rows;
    try {
        rows = source_->Rows(first, count);
    } catch (const common::AppError&) {
        rows.clear();
    }
    return pages_.emplace(pageIndex, std::move(rows)).first->second;
}

QString ResultTableModel::displayText(int column, const QVariant& value) const {
    const QString text = value.toString();
    if (column == kDateColumn) {
        const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
        // Text that does not parse as a date is shown as it is stored; times are treated the same
        // way.
        return date.isValid() ? locale_.toString(date, QLocale::ShortFormat) : text;
    }
    if (column == kTimeColumn) {
        const QTime time = QTime::fromString(text, u"HH:mm:ss"_s);
        return time.isValid() ? locale_.toString(time, timeFormat_) : text;
    }
    return text;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !isOpen() || index.row() >= rows_) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const bool left = index.column() >= 2 && index.column() <= 5; // names and group
        return QVariant::fromValue(Qt::AlignVCenter | (left ? Qt::AlignLeft : Qt::AlignHCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Row 450 is place 50 (450 % 200) of page 2 (450 / 200).
    const auto& rows = page(index.row() / kPageRows);
    const auto inPage = static_cast<std::size_t>(index.row() % kPageRows);
    // An unreadable or short page has no such row, so its cell stays blank.
    if (inPage >= rows.size()) {
        return {};
    }
    return displayText(index.column(), rows[inPage].value(index.column()));
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < ColumnTitles().size()) {
            return ColumnTitles()[section];
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::AlignCenter);
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        return section + 1;
    }
    return {};
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace knowledgetest
