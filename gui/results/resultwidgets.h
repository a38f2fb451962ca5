#pragma once

#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;

// Small pieces the result views share.
namespace ResultWidgets {

// A read-only counter panel ("Total", "Current") named for its control.
QLabel* Counter(QWidget* parent, const char* name);
QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
// A grid of fixed 21-pixel rows without row numbers, over model, named.
QTableView* Grid(QWidget* parent, const char* name, QAbstractItemModel* model);

} // namespace ResultWidgets
