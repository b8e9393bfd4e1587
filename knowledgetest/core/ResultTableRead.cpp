// The statistics grid on a table opened directly: its snapshot and its pages read by key. Kept
// apart from the grid itself, which the test's window uses on the recorder's table alone, so that
// the window program links no database library.

#include "common/core/AppError.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/StatTables.h"
#include "knowledgetest/core/TableConnection.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

const QString kOpenFailed = u"Не удается открыть таблицу %1: %2"_s;

} // namespace

namespace {

// A query that failed passes on its own fault and reason. One that succeeded with an unexpected
// shape is reported as a System fault.
[[noreturn]] void FailOpen(const QString& location, const TableConnection::Rows& found) {
    // Rows of the wrong shape: the table is not what it should be.
    throw common::AppError(
        found.ok ? common::AppError::Kind::System : found.fault,
        kOpenFailed.arg(PlaceOf(location, TableKind::ResultTable), found.reason));
}

// The names follow TableFields, so a row's values stand in the order of the grid's columns.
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
    // An empty table gives 0 rows, first key 0 and last key -1, so -1 - 0 + 1 equals 0 and the
    // snapshot counts as dense.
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
    // A range past the end is shortened: of 450 rows, 200 from row 400 become 50. A start beyond
    // the end gives a negative count and no rows.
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
        // Without gaps the key follows from the index and nothing is skipped: with first key 1,
        // row 400 has key 401.
        found = connection.execBound(select + key + u" >= ? AND "_s + key + u" <= ? ORDER BY "_s +
                                         key + u" LIMIT ?"_s,
                                     {snapshot.firstKey + first, snapshot.lastKey, count});
    } else {
        // The nearest row before the range whose key is known (or the table's start), against
        // the rows after the range (counted from the snapshot's last key).
        int fromRow = -1;
        // Row -1 stands for the place just before the table; its key is one below the first, so
        // that "greater than" still takes in the first row.
        qint64 fromKey = snapshot.firstKey - 1;
        // One step back from upper_bound gives the greatest known row below the range. With row
        // 199 known and first 400, 400 - 199 - 1 = 200 rows are skipped.
        if (auto known = snapshot.keyOfRow.upper_bound(first - 1);
            known != snapshot.keyOfRow.begin()) {
            --known;
            fromRow = known->first;
            fromKey = known->second;
        }
        const int skipFromStart = first - fromRow - 1;
        const int skipFromEnd = snapshot.rows - first - count;
        // The shorter skip wins: of 1000 rows with no key known, 50 from row 900 skip 50 from the
        // end instead of 900 from the start.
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
        // The descending query delivered the newest row first, while callers expect the oldest
        // first.
        std::reverse(found.rows.begin(), found.rows.end());
    }
    std::vector<QVariantList> rows;
    rows.reserve(found.rows.size());
    for (QVariantList& values : found.rows) {
        // True for the last row of the range alone. Its key lets a read starting at the next row
        // skip nothing.
        if (!snapshot.dense() && rows.size() + 1 == found.rows.size()) {
            snapshot.keyOfRow[first + static_cast<int>(rows.size())] = values.front().toLongLong();
        }
        // The key was selected for paging and must go, or the values would stand one column off.
        values.removeFirst();
        rows.push_back(std::move(values));
    }
    return rows;
}

namespace {

// A table opened directly, read by key within the snapshot taken when it was opened.
class TableRows final : public ResultRowSource {
public:
    // Owns the connection for as long as the model shows the table. The snapshot is kept as a
    // member because ReadResultRange adds known keys to it from page to page.
    TableRows(std::unique_ptr<TableConnection> connection, ResultSnapshot snapshot,
              QString location)
        : connection_(std::move(connection)), snapshot_(std::move(snapshot)),
          location_(std::move(location)) {}

    std::vector<QVariantList> Rows(int first, int count) override {
        return ReadResultRange(*connection_, snapshot_, first, count, location_);
    }

private:
    std::unique_ptr<TableConnection> connection_;
    ResultSnapshot snapshot_;
    QString location_;
};

} // namespace

void ResultTableModel::open(const QString& location) {
    try {
        auto connection = std::make_unique<TableConnection>(
            location, TableConnection::Mode::ReadOnly, kOpenFailed, TableKind::ResultTable);
        ResultSnapshot snapshot = TakeResultSnapshot(*connection, location);
        // Taken before the snapshot is moved into the row source.
        const int rows = snapshot.rows;
        show(std::make_unique<TableRows>(std::move(connection), std::move(snapshot), location),
             rows);
    } catch (...) {
        // Closes a table that was shown before as well, then lets the caller see the original
        // error.
        close();
        throw;
    }
}

} // namespace knowledgetest
