#pragma once

// ResultTableModel: the ResultTable of a file or a server (StatTables.h) as the statistics grid
// shows it, read-only.
// The row count is taken once when the table is opened (ResultSnapshot); rows are read in pages by
// their keys when the grid needs them, so a page costs the same for ten rows as for a million.
// Dates and times are shown in the user's locale format; the cells are aligned as the grid's
// columns require.

#include "knowledgetest/core/TableConnection.h"
#include "knowledgetest/core/TestRecorder.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

namespace knowledgetest {

// The ResultTable as it stood when a view of it was opened: its row count and the keys of its
// first and last rows (SQLite's rowid, the server's "Row_"), taken by one statement. Pages are read
// between those keys, so rows appended later never shift a page nor show in it. Keys are dense in a
// table nobody deleted from; where they are not, the keys of page ends already read are kept so
// that the next page starts from one.
struct ResultSnapshot {
    int rows = 0;
    qint64 firstKey = 0;
    qint64 lastKey = -1;
    std::map<int, qint64> keyOfRow; // row index -> key, page ends seen (only where keys have gaps)

    bool dense() const { return lastKey - firstKey + 1 == rows; }
};

// Where the grid's rows come from: the recorder's result table, or a table opened directly.
class ResultRowSource {
public:
    virtual ~ResultRowSource() = default;
    // Rows first .. first + count - 1, oldest first. Throws common::AppError.
    virtual std::vector<QVariantList> Rows(int first, int count) = 0;
};

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultTableModel(QLocale locale = QLocale(), QObject* parent = nullptr);
    ~ResultTableModel() override;

    // Opens the ResultTable at the location. Throws common::AppError naming the file or server.
    void open(const QString& location);
    // Shows the result table the test's recorder holds: its row count now, its rows in pages
    // when the grid needs them (the recorder must outlive the model's use of it, or close()).
    // Throws common::AppError when the recorder cannot count the rows.
    void openRecorder(TestRecorder& recorder);
    void close();
    bool isOpen() const { return source_ != nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The column titles, in the order of the fields.
    static const QStringList& ColumnTitles();

private:
    void show(std::unique_ptr<ResultRowSource> source, int rows);
    const std::vector<QVariantList>& page(int pageIndex) const;
    QString displayText(int column, const QVariant& value) const;

    QLocale locale_;
    QString timeFormat_;
    std::unique_ptr<ResultRowSource> source_;
    int rows_ = 0;
    mutable std::map<int, std::vector<QVariantList>> pages_;
};

// Throws common::AppError naming location.
ResultSnapshot TakeResultSnapshot(const TableConnection& connection, const QString& location);
// Rows first .. first + count - 1 (oldest first) of the snapshot, read by key: a seek to the
// first row's key where the keys are dense, else from the nearest known key or from the end.
// Throws common::AppError naming location.
std::vector<QVariantList> ReadResultRange(const TableConnection& connection,
                                          ResultSnapshot& snapshot, int first, int count,
                                          const QString& location);

} // namespace knowledgetest
