#pragma once

// ResultTableModel: the ResultTable of a file or a server (StatTables.h) as the statistics grid
// shows it, read-only.
// The row count is taken when the table is opened; rows are read in pages when the grid needs
// them, so opening costs the same for ten rows as for a hundred thousand. Dates and times are shown
// in the user's locale format; the cells are aligned as the grid's columns require.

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
    bool isOpen() const { return connection_ != nullptr || recorder_ != nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The column titles, in the order of the fields.
    static const QStringList& ColumnTitles();

private:
    const std::vector<QVariantList>& page(int pageIndex) const;
    QString displayText(int column, const QVariant& value) const;

    QLocale locale_;
    QString timeFormat_;
    std::unique_ptr<TableConnection> connection_;
    int rows_ = 0;
    mutable std::map<int, std::vector<QVariantList>> pages_;
    TestRecorder* recorder_ = nullptr;
};

// The number of rows of the ResultTable on the connection; location names it in the error.
int CountResultRows(const TableConnection& connection, const QString& location);
// Rows first .. first + count - 1 (oldest first) of a ResultTable of total rows; a range in the
// second half is read counted from the end, so reading the newest rows steps over few others.
std::vector<QVariantList> ReadResultRange(const TableConnection& connection, int first, int count,
                                          int total);

} // namespace knowledgetest
