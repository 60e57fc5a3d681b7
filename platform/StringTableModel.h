#pragma once
// The string table as a Qt model: column 0 the ID with the row's check box, column 1 the
// Value, whose tooltip shows it as the game does. It follows the table through the table's
// listener; a batch arrives as one reset.
#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstddef>

#include "StringTable.h"

class StringTableModel final : public QAbstractTableModel, public murvo::TableListener {
    Q_OBJECT
public:
    // A cell shows at most this many bytes of its text, then "…": the view elides to the
    // column's width anyway, and shaping a megabyte on every repaint of its row would stall the
    // list. Everything else reads the whole text from the table.
    static constexpr std::size_t kDisplayedBytes = 1024;

    explicit StringTableModel(murvo::StringTable& table, QObject* parent = nullptr);
    ~StringTableModel() override;

    void SetHeading(int column, const QString& heading);
    void SetCheckBoxes(bool shown);
    // The row under the pointer is drawn underlined; -1 for none.
    void SetHoveredRow(int row);
    int HoveredRow() const { return hoveredRow_; }
    // The texts show otherwise (another code page) though the table is the same: every cell is
    // drawn anew.
    void ShownTextsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void TableAboutToReset() override;
    void TableReset() override;
    void RowAboutToBeInserted(int row) override;
    void RowInserted(int row) override;
    void RowAboutToBeRemoved(int row) override;
    void RowRemoved(int row) override;
    void RowChanged(int row, int column) override;

private:
    void RefreshRow(int row);

    murvo::StringTable& table_;
    std::array<QString, 2> headings_;
    bool checkBoxes_ = false;
    int hoveredRow_ = -1;
};
