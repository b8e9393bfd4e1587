#include "knowledgetest/core/ResultTableModel.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableConnection.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

constexpr int kPageRows = 200;
constexpr std::size_t kPagesKept = 16;
constexpr int kDateColumn = 0;
constexpr int kTimeColumn = 1;
const QString kOpenFailed = u"Не удается открыть таблицу %1: %2"_s;

// The locale's long time format without its time-zone part: 14:05:09.
QString TimeFormatOf(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(u"\\s*\\bt+\\b"_s));
    return format.trimmed();
}

} // namespace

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

[[noreturn]] void FailOpen(const QString& location, const TableConnection::Rows& found) {
    // Rows of the wrong shape: the table is not what it should be.
    throw common::AppError(
        found.ok ? common::AppError::Kind::System : found.fault,
        kOpenFailed.arg(PlaceOf(location, TableKind::ResultTable), found.reason));
}

QString ResultColumns() {
    QStringList columns;
    for (const FieldDef& f : TableFields(TableKind::ResultTable)) {
        columns << u'"' + f.name + u'"';
    }
    return columns.join(u", "_s);
}

} // namespace

ResultSnapshot TakeResultSnapshot(const TableConnection& connection, const QString& location) {
    const QString key = connection.orderColumn();
    TableConnection::Rows found =
        connection.execBound(u"SELECT COUNT(*), COALESCE(MIN("_s + key + u"), 0), COALESCE(MAX("_s +
                                 key + u"), -1) FROM \"ResultTable\""_s,
                             {});
    if (!found.ok || found.rows.size() != 1 || found.rows.front().size() != 3) {
        FailOpen(location, found);
    }
    const QVariantList& row = found.rows.front();
    ResultSnapshot snapshot;
    snapshot.rows = row[0].toInt();
    snapshot.firstKey = row[1].toLongLong();
    snapshot.lastKey = row[2].toLongLong();
    return snapshot;
}

std::vector<QVariantList> ReadResultRange(const TableConnection& connection,
                                          ResultSnapshot& snapshot, int first, int count,
                                          const QString& location) {
    count = std::min(count, snapshot.rows - first);
    if (first < 0 || count <= 0) {
        return {};
    }
    const QString key = connection.orderColumn();
    const QString select =
        u"SELECT "_s + key + u", "_s + ResultColumns() + u" FROM \"ResultTable\" WHERE "_s;
    TableConnection::Rows found;
    bool reversed = false;
    if (snapshot.dense()) {
        found = connection.execBound(select + key + u" >= ? AND "_s + key + u" <= ? ORDER BY "_s +
                                         key + u" LIMIT ?"_s,
                                     {snapshot.firstKey + first, snapshot.lastKey, count});
    } else {
        // The nearest row before the range whose key is known (or the table's start), against
        // the rows after the range (counted from the snapshot's last key).
        int fromRow = -1;
        qint64 fromKey = snapshot.firstKey - 1;
        if (auto known = snapshot.keyOfRow.upper_bound(first - 1);
            known != snapshot.keyOfRow.begin()) {
            --known;
            fromRow = known->first;
            fromKey = known->second;
        }
        const int skipFromStart = first - fromRow - 1;
        const int skipFromEnd = snapshot.rows - first - count;
        if (skipFromEnd < skipFromStart) {
            reversed = true;
            found = connection.execBound(select + key + u" <= ? ORDER BY "_s + key +
                                             u" DESC LIMIT ? OFFSET ?"_s,
                                         {snapshot.lastKey, count, skipFromEnd});
        } else {
            found = connection.execBound(select + key + u" > ? AND "_s + key +
                                             u" <= ? ORDER BY "_s + key + u" LIMIT ? OFFSET ?"_s,
                                         {fromKey, snapshot.lastKey, count, skipFromStart});
        }
    }
    if (!found.ok) {
        FailOpen(location, found);
    }
    if (reversed) {
        std::reverse(found.rows.begin(), found.rows.end());
    }
    std::vector<QVariantList> rows;
    rows.reserve(found.rows.size());
    for (QVariantList& values : found.rows) {
        if (!snapshot.dense() && rows.size() + 1 == found.rows.size()) {
            snapshot.keyOfRow[first + static_cast<int>(rows.size())] = values.front().toLongLong();
        }
        values.removeFirst();
        rows.push_back(std::move(values));
    }
    return rows;
}

void ResultTableModel::open(const QString& location) {
    beginResetModel();
    pages_.clear();
    recorder_ = nullptr;
    rows_ = 0;
    connection_.reset();
    try {
        auto connection = std::make_unique<TableConnection>(
            location, TableConnection::Mode::ReadOnly, kOpenFailed, TableKind::ResultTable);
        snapshot_ = TakeResultSnapshot(*connection, location);
        rows_ = snapshot_.rows;
        location_ = location;
        connection_ = std::move(connection);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void ResultTableModel::openRecorder(TestRecorder& recorder) {
    beginResetModel();
    pages_.clear();
    connection_.reset();
    recorder_ = nullptr;
    rows_ = 0;
    try {
        rows_ = std::max<qint32>(recorder.ResultRowCount(), 0);
        recorder_ = &recorder;
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void ResultTableModel::close() {
    beginResetModel();
    pages_.clear();
    rows_ = 0;
    connection_.reset();
    recorder_ = nullptr;
    endResetModel();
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
        pages_.clear();
    }
    const int first = pageIndex * kPageRows;
    const int count = std::min(kPageRows, rows_ - first);
    std::vector<QVariantList> rows;
    if (recorder_) {
        // A page the recorder cannot give stays empty (and is not asked for again while kept):
        // the grid cannot take an exception.
        try {
            for (const QStringList& fields : recorder_->ResultRowRange(first, count)) {
                QVariantList row;
                for (const QString& field : fields) {
                    row << field;
                }
                rows.push_back(std::move(row));
            }
        } catch (const common::AppError&) {
            rows.clear();
        }
    } else {
        // A page that cannot be read stays empty, as the recorder's does.
        try {
            rows = ReadResultRange(*connection_, snapshot_, first, count, location_);
        } catch (const common::AppError&) {
            rows.clear();
        }
    }
    return pages_.emplace(pageIndex, std::move(rows)).first->second;
}

QString ResultTableModel::displayText(int column, const QVariant& value) const {
    const QString text = value.toString();
    if (column == kDateColumn) {
        const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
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
    const auto& rows = page(index.row() / kPageRows);
    const auto inPage = static_cast<std::size_t>(index.row() % kPageRows);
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
