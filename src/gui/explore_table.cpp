// The explorer's results: the table with Serbian headers and rounded numbers
// (the full values stay in the cells' data and the CSV), its columns, the
// plot of two columns and the actions on a design.

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "explore/sweep_table.h"
#include "gui/explore_dialog.h"

namespace {

// The header of a sweep table column, in words with its unit.
QString header_of(const std::string& name) {
    // Each pair joins a column's key in the sweep table to its header in the window. The search is
    // linear and compares whole names, so a key must match exactly, letter case included: "lambda"
    // and "Lambda_stabilnost" are two different columns.
    static const std::pair<const char*, const char*> kHeaders[] = {
        {"rang", "Rang"}, {"dizajn", "Dizajn"}, {"n", "n"}, {"segs", "segs"}, {"h", "h (m)"}, {"a", "a (m)"},
        {"b", "b (m)"}, {"cx", "cx (m)"}, {"cy", "cy (m)"}, {"tol", "Tolerancija (m)"}, {"zcut", "Presek z (m)"},
        {"length-tol", "Tol. dužine (m)"}, {"angle-tol", "Tol. ugla (°)"}, {"trouglovi", "Trouglovi"},
        {"tipovi_trouglova", "Tipovi trouglova"}, {"stapovi", "Štapovi"}, {"vrste_stapova", "Vrste štapova"},
        {"cvorovi", "Čvorovi"}, {"vrste_cvorova", "Vrste čvorova"}, {"najmanji_ugao", "Najmanji ugao (°)"},
        {"najkraci_stap", "Najkraći štap (m)"}, {"najduzi_stap", "Najduži štap (m)"}, {"visina", "Visina (m)"},
        {"otisak_x", "Otisak x (m)"}, {"otisak_y", "Otisak y (m)"}, {"iskoriscenost", "Iskorišćenost"},
        {"lambda", "Faktor izvijanja λ"}, {"masa_kg", "Masa štapova (kg)"},
        {"Lambda_stabilnost", "Nelinearna stabilnost Λ"}, {"pareto", "Pareto"},
        {"ogranicenje", "Ograničenje"}, {"prekoracenje", "Prekoračenje"}, {"greska", "Greška"}};
    for (const auto& [key, header] : kHeaders) {
        if (name == key) return QString::fromUtf8(header);
    }
    // A column without an entry above is shown under its own key, so a new sweep column still gets
    // a header.
    return QString::fromStdString(name);
}

// Columns named here are kept as words: shown() doesn't round them, fill_table() gives them plain
// items that sort by their text, and build_results() doesn't offer them as plot axes.
bool is_text_column(const std::string& name) {
    return name == "ogranicenje" || name == "prekoracenje" || name == "greska" || name == "pareto";
}

// Decimals a number of the column is shown with: 1 for angles, 3 for others.
int decimals_of(const std::string& name) {
    return name == "najmanji_ugao" || name == "angle-tol" ? 1 : 3;
}

// The cell's text as shown: whole numbers as they are, reals rounded.
QString shown(const std::string& name, const std::string& cell) {
    // A cell without a point or an exponent is passed through as text, so a count such as "12"
    // does not turn into "12.000".
    if (cell.empty() || is_text_column(name) || cell.find_first_of(".eE") == std::string::npos) {
        return QString::fromStdString(cell);
    }
    bool ok = false;
    const double v = QString::fromStdString(cell).toDouble(&ok);
    // With 3 decimals "1.23456" is shown as "1.235"; an angle of "54.735" gets 1 decimal and is
    // shown as "54.7". Text that does not parse to a finite number is shown unchanged.
    return ok && std::isfinite(v) ? QString::number(v, 'f', decimals_of(name)) : QString::fromStdString(cell);
}

// A cell sorted by its full value; an empty cell sorts after every number.
struct SortableCell : QTableWidgetItem {
    SortableCell(const QString& text, const QString& full) : QTableWidgetItem(text) { setData(Qt::UserRole, full); }
    // Compares the full values in Qt::UserRole, not the rounded text: 1.2341 and 1.2344 both read
    // "1.234" but still sort apart, and 9 comes before 10. When just one of the two parses as a
    // number, that one is the smaller, so empty cells end up last in ascending order and first in
    // descending. Two cells without a number are compared by their text.
    bool operator<(const QTableWidgetItem& other) const override {
        bool ok_a = false, ok_b = false;
        const double a = data(Qt::UserRole).toString().toDouble(&ok_a);
        const double b = other.data(Qt::UserRole).toString().toDouble(&ok_b);
        if (ok_a != ok_b) return ok_a;
        return ok_a ? a < b : text() < other.text();
    }
};

// Sum of the three part kinds, the default front's first key, offered as a
// plot axis; every other axis names its table column.
const QString kKindsAxis = QStringLiteral("vrste_ukupno");

// Sets the table's columns and their headers to the columns given.
void set_columns(QTableWidget* table, const std::vector<std::string>& columns) {
    QStringList headers;
    for (const std::string& c : columns) headers << header_of(c);
    table->setColumnCount(static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
}

}  // namespace

// Builds the plot above the table in a splitter and sets the plot's two callbacks. It creates the
// widgets that connect_actions() wires, so it has to run before that. The axis boxes are therefore
// filled and preset here without redrawing the plot.
QWidget* ExploreDialog::build_results(QWidget* parent) {
    auto* right = new QSplitter(Qt::Vertical, parent);
    auto* top = new QWidget(right);
    auto* top_layout = new QVBoxLayout(top);
    auto* axes = new QHBoxLayout();
    x_axis = new QComboBox(top);
    y_axis = new QComboBox(top);
    // Every figure an axis can show, Λ of the nonlinear check among them
    // (no point is drawn while the table has no Λ).
    const std::vector<std::string> columns = sarvel::sweep_table_columns(true);
    // Each item carries its column's key as data, which axis_values() looks up later; the header
    // is only for display. The loop starts at 2 because the first two columns identify the design
    // and are not figures to plot. The X box stays on its first item, the sum of the kinds.
    for (QComboBox* axis : {x_axis, y_axis}) {
        axis->addItem(QStringLiteral("Vrste delova ukupno"), kKindsAxis);
        for (std::size_t c = 2; c < columns.size(); ++c) {
            if (!is_text_column(columns[c])) axis->addItem(header_of(columns[c]), QString::fromStdString(columns[c]));
        }
    }
    y_axis->setCurrentIndex(y_axis->findText(header_of("najduzi_stap")));
    axes->addWidget(new QLabel(QStringLiteral("X:"), top));
    axes->addWidget(x_axis, 1);
    axes->addWidget(new QLabel(QStringLiteral("Y:"), top));
    axes->addWidget(y_axis, 1);
    save_plot_button = new QPushButton(QStringLiteral("Sačuvaj grafik…"), top);
    axes->addWidget(save_plot_button);
    top_layout->addLayout(axes);
    plot = std::make_unique<ExplorePlot>(top);
    top_layout->addWidget(plot->view, 1);

    auto* bottom = new QWidget(right);
    auto* bottom_layout = new QVBoxLayout(bottom);
    auto* actions = new QHBoxLayout();
    all_columns = new QCheckBox(QStringLiteral("Sve kolone"), bottom);
    all_columns->setToolTip(QStringLiteral("Prikaži i vrednosti koje su iste za sve dizajne"));
    load_button = new QPushButton(QStringLiteral("Učitaj u formu"), bottom);
    export_button = new QPushButton(QStringLiteral("Izvezi CSV…"), bottom);
    actions->addWidget(all_columns);
    actions->addStretch(1);
    actions->addWidget(load_button);
    actions->addWidget(export_button);
    bottom_layout->addLayout(actions);
    table = new QTableWidget(bottom);
    set_columns(table, table_columns());
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setToolTip(QStringLiteral("Klik prikazuje dizajn; dvoklik ga upisuje u formu (bez pokretanja)"));
    table->verticalHeader()->setVisible(false);
    bottom_layout->addWidget(table, 1);
    right->addWidget(top);
    right->addWidget(bottom);
    // The plot knows a design by its index in cells_, while the table may be sorted otherwise, so
    // view_row() translates first. Selecting a row from code does not emit cellClicked, hence the
    // direct call of preview_row().
    plot->clicked = [this](std::size_t row) {
        const int at = view_row(row);
        if (at < 0) return;
        table->selectRow(at);
        preview_row(at);
    };
    plot->describe = [this](std::size_t row) { return describe(row); };
    return right;
}

// The dialog is the context object of these connections, so the lambdas that capture this are
// disconnected once it is destroyed. A double click also sends cellClicked for its first press, so
// a design is previewed before it is loaded.
void ExploreDialog::connect_actions() {
    QObject::connect(start_button, &QPushButton::clicked, dialog, [this] { start(); });
    QObject::connect(stop_button, &QPushButton::clicked, dialog, [this] { stop(); });
    QObject::connect(table, &QTableWidget::cellClicked, dialog, [this](int row, int) { preview_row(row); });
    QObject::connect(table, &QTableWidget::cellDoubleClicked, dialog, [this](int row, int) { load_row(row); });
    // currentRow() is -1 when no cell is current; load_row() ignores that.
    QObject::connect(load_button, &QPushButton::clicked, dialog, [this] { load_row(table->currentRow()); });
    QObject::connect(table, &QWidget::customContextMenuRequested, dialog, [this](const QPoint& at) { context_menu(at); });
    QObject::connect(all_columns, &QCheckBox::toggled, dialog, [this] {
        show_columns();
        remember();
    });
    for (QComboBox* axis : {x_axis, y_axis}) {
        QObject::connect(axis, &QComboBox::currentIndexChanged, dialog, [this] {
            update_plot();
            remember();
        });
    }
    QObject::connect(export_button, &QPushButton::clicked, dialog, [this] {
        const QString path = QFileDialog::getSaveFileName(dialog, QStringLiteral("Izvezi CSV"),
                                                          QStringLiteral("sarvel_istrazivanje.csv"),
                                                          QStringLiteral("CSV (*.csv)"));
        // An empty path means that the save dialog was cancelled, which is not reported as an
        // error.
        if (!path.isEmpty() && !export_csv(path)) status_label->setText(QStringLiteral("❌ Greška: ne mogu da pišem ") + path);
    });
    QObject::connect(save_plot_button, &QPushButton::clicked, dialog, [this] {
        const QString path = QFileDialog::getSaveFileName(dialog, QStringLiteral("Sačuvaj grafik"),
                                                          QStringLiteral("sarvel_istrazivanje.png"),
                                                          QStringLiteral("PNG (*.png);;SVG (*.svg)"));
        if (path.isEmpty()) return;
        // The ending of the path picks the format in any letter case, so "a.SVG" is written as
        // SVG; every other ending, or none, gives PNG.
        const bool ok = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? plot->save_svg(path)
                                                                                   : plot->save_png(path);
        if (!ok) status_label->setText(QStringLiteral("❌ Greška: ne mogu da pišem ") + path);
    });
}

// The column list depends on the current result: Λ is included only when there is a ranked table
// with stability. Column indexes can therefore change between sweeps and should be looked up by
// name through column().
std::vector<std::string> ExploreDialog::table_columns() const {
    return sarvel::sweep_table_columns(ranked_ && ranked_->stability);
}

// Rebuilds the whole table from cells_. The index r means the same design in cells_, groups_ and
// failed_, so these must be filled together and keep the same order.
void ExploreDialog::fill_table() {
    const std::vector<std::string> columns = table_columns();
    // Sorting must be off while filling: otherwise Qt moves a row as soon as its cell in the sort
    // column is set, and the remaining cells of that design land in other rows.
    table->setSortingEnabled(false);
    table->clearContents();
    // The stability column is there only when the sweep asked for Λ.
    if (table->columnCount() != static_cast<int>(columns.size())) set_columns(table, columns);
    table->setRowCount(static_cast<int>(cells_.size()));
    for (std::size_t r = 0; r < cells_.size(); ++r) {
        for (std::size_t c = 0; c < cells_[r].size(); ++c) {
            const QString full = QString::fromStdString(cells_[r][c]);
            auto* item = is_text_column(columns[c]) ? new QTableWidgetItem(full)
                                                    : new SortableCell(shown(columns[c], cells_[r][c]), full);
            // Plain text items get their full value here as well, so copying a row can read
            // Qt::UserRole from any cell.
            item->setData(Qt::UserRole, full);
            if (groups_[r] == PlotPoint::dropped) item->setForeground(QColor(120, 120, 120));
            if (groups_[r] == PlotPoint::front) item->setBackground(QColor(255, 236, 236));
            table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
        // The first cell keeps the design's index in cells_ under a role of its own. It moves with
        // the row when the user sorts, and view_row() and preview_row() rely on it to find the
        // design again.
        table->item(static_cast<int>(r), 0)->setData(Qt::UserRole + 1, static_cast<qulonglong>(r));
    }
    // Turning sorting on sorts at once by whatever column the header last indicated; the next call
    // then puts the rows in order of the first column.
    table->setSortingEnabled(true);
    table->sortByColumn(0, Qt::AscendingOrder);
    show_columns();
    table->resizeColumnsToContents();
}

// Arranges and hides header sections only. The logical column numbers do not change, so
// table->item() and cells_ keep using the same index wherever a column is drawn.
void ExploreDialog::show_columns() {
    // Varied values and the results first; values the same in every design
    // (and the structural columns when no design has them) only with "Sve kolone".
    const std::vector<std::string> columns = table_columns();
    QHeaderView* header = table->horizontalHeader();
    std::vector<int> order{0, 1, column("pareto")};
    std::vector<int> fixed;
    // Position v in the design's values is table column v + 2 and form field v +
    // SWEEP_FIRST_FIELD. A field counts as varied when the plan gives it more than one value;
    // values past the form's ten fields have no plan entry and go to the fixed ones.
    for (std::size_t v = 0; v < std::tuple_size_v<decltype(sarvel::DesignRow::values)>; ++v) {
        const int c = static_cast<int>(v) + 2;
        const bool varied = v + sarvel::SWEEP_FIRST_FIELD < sarvel::FORM_FIELD_COUNT &&
                            plan_.fields[v + sarvel::SWEEP_FIRST_FIELD].count > 1;
        (varied ? order : fixed).push_back(c);
    }
    for (std::size_t c = 2 + std::tuple_size_v<decltype(sarvel::DesignRow::values)>; c < columns.size(); ++c) {
        if (static_cast<int>(c) != column("pareto")) order.push_back(static_cast<int>(c));
    }
    order.insert(order.end(), fixed.begin(), fixed.end());
    // Sections are placed from left to right. Each move shifts the sections in between by one, so
    // the visual index is asked for anew every time; those already placed stay put because the
    // next one always comes from their right.
    for (int visual = 0; visual < static_cast<int>(order.size()); ++visual) {
        header->moveSection(header->visualIndex(order[static_cast<std::size_t>(visual)]), visual);
    }
    const bool all = all_columns->isChecked();
    for (const int c : fixed) table->setColumnHidden(c, !all);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // The position of a name in FIGURE_COLUMNS is used as its Figure value, so that array and
        // the enum must keep the same order.
        const auto figure = std::find(sarvel::FIGURE_COLUMNS.begin(), sarvel::FIGURE_COLUMNS.end(), columns[c]);
        if (figure == sarvel::FIGURE_COLUMNS.end() ||
            !sarvel::is_structural(static_cast<sarvel::Figure>(figure - sarvel::FIGURE_COLUMNS.begin()))) {
            continue;
        }
        // One filled cell is enough to keep a structural column. With no rows at all the result is
        // false, so these columns stay hidden unless all columns are asked for.
        const bool any = std::any_of(cells_.begin(), cells_.end(), [&](const auto& row) { return !row[c].empty(); });
        table->setColumnHidden(static_cast<int>(c), !any && !all);
    }
}

// Gives the logical index in the present column list, which is also the index into a row of
// cells_, or -1 when the list lacks the name.
int ExploreDialog::column(const std::string& name) const {
    const std::vector<std::string> columns = table_columns();
    const auto at = std::find(columns.begin(), columns.end(), name);
    return at == columns.end() ? -1 : static_cast<int>(at - columns.begin());
}

// Turns an index in cells_ into the row where the design stands now, by searching the index stored
// in each first cell; -1 when no row holds it. The answer is good only until the next sort.
int ExploreDialog::view_row(std::size_t table_row) const {
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0)->data(Qt::UserRole + 1).toULongLong() == table_row) return r;
    }
    return -1;
}

// Takes a row as displayed. The ring needs the index in cells_, whereas row_form() is given the
// displayed row, so the two must not be swapped.
void ExploreDialog::preview_row(int row) {
    if (row < 0 || row >= table->rowCount()) return;
    const std::size_t cell_row = table->item(row, 0)->data(Qt::UserRole + 1).toULongLong();
    // A failed design has no preview; returning before mark_row() leaves the ring on the design
    // previewed last.
    if (failed_[cell_row] || !hooks_.preview) return;
    plot->mark_row(cell_row);
    hooks_.preview(row_form(row));
}

// Also takes a displayed row. Unlike preview_row() it does not test failed_, so the values of a
// failed design can still be handed to the load hook.
void ExploreDialog::load_row(int row) {
    if (row < 0 || row >= table->rowCount() || !hooks_.load) return;
    hooks_.load(row_form(row));
}

void ExploreDialog::context_menu(const QPoint& at) {
    // The position arrives in viewport coordinates, which is what rowAt() expects and why the menu
    // is placed through the viewport below. Under the last row rowAt() gives -1 and no menu opens.
    const int row = table->rowAt(at.y());
    if (row < 0) return;
    QMenu menu(table);
    QObject::connect(menu.addAction(QStringLiteral("Prikaži")), &QAction::triggered, dialog, [this, row] { preview_row(row); });
    QObject::connect(menu.addAction(QStringLiteral("Učitaj u formu")), &QAction::triggered, dialog, [this, row] { load_row(row); });
    QObject::connect(menu.addAction(QStringLiteral("Kopiraj red")), &QAction::triggered, dialog, [this, row] {
        QStringList cells;
        // Copies full values, hidden columns included, in logical order: a cell that reads "1.235"
        // is copied as "1.23456" if that is its value.
        for (int c = 0; c < table->columnCount(); ++c) cells << table->item(row, c)->data(Qt::UserRole).toString();
        QApplication::clipboard()->setText(cells.join(QLatin1Char('\t')));
    });
    // Clicking the button from code reuses its save dialog and error message.
    QObject::connect(menu.addAction(QStringLiteral("Izvezi CSV…")), &QAction::triggered, export_button, &QPushButton::click);
    menu.exec(table->viewport()->mapToGlobal(at));
}

// Takes an index in cells_, not a displayed row. The text leaves out the first column, empty cells
// and hidden columns, so it follows the "Sve kolone" box.
QString ExploreDialog::describe(std::size_t table_row) const {
    const std::vector<std::string> columns = table_columns();
    QStringList lines;
    for (std::size_t c = 1; c < columns.size(); ++c) {
        if (cells_[table_row][c].empty() || table->isColumnHidden(static_cast<int>(c))) continue;
        lines << header_of(columns[c]) + QStringLiteral(": ") + shown(columns[c], cells_[table_row][c]);
    }
    return lines.join(QLatin1Char('\n'));
}

// Returns one value for each row of cells_, with NaN where there is nothing to plot. Keeping the
// gaps lets update_plot() pair both axes by index, and the plot then leaves out points that are
// not finite.
std::vector<double> ExploreDialog::axis_values(const QComboBox* axis) const {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const auto number = [](const std::string& cell) {
        bool ok = false;
        const double v = QString::fromStdString(cell).toDouble(&ok);
        return ok ? v : none;
    };
    std::vector<double> out(cells_.size(), none);
    const QString name = axis->currentData().toString();
    if (name == kKindsAxis) {
        const int kinds[3] = {column("tipovi_trouglova"), column("vrste_stapova"), column("vrste_cvorova")};
        const auto value = [&](std::size_t r, int c) {
            const std::string& cell = cells_[r][static_cast<std::size_t>(c)];
            return cell.empty() ? none : std::stod(cell);
        };
        for (std::size_t r = 0; r < cells_.size(); ++r) {
            // One missing count makes the whole sum NaN: 3, 4 and 5 give 12, but 3, an empty cell
            // and 5 give no point rather than a misleading 8.
            if (!failed_[r]) out[r] = (value(r, kinds[0]) + value(r, kinds[1])) + value(r, kinds[2]);
        }
        return out;
    }
    // A column this table lacks (Λ without the nonlinear check) gives no point.
    const int c = column(name.toStdString());
    if (c < 0) return out;
    for (std::size_t r = 0; r < cells_.size(); ++r) out[r] = number(cells_[r][static_cast<std::size_t>(c)]);
    return out;
}

void ExploreDialog::update_plot() {
    const std::vector<double> xs = axis_values(x_axis), ys = axis_values(y_axis);
    std::vector<PlotPoint> points;
    for (std::size_t r = 0; r < cells_.size(); ++r) {
        if (failed_[r]) continue;
        // The point carries r, its index in cells_, which the plot hands back on hover and click.
        points.push_back({xs[r], ys[r], r, groups_[r]});
    }
    plot->show_points(std::move(points), x_axis->currentText(), y_axis->currentText());
}

// Writes the ranked result itself, not what the table shows, so sorting, hidden columns and
// rounding do not affect the file. Without a result an empty ranked table is exported.
bool ExploreDialog::export_csv(const QString& path) const {
    const std::string text = sarvel::sweep_table_csv(ranked_ ? *ranked_ : sarvel::RankedTable{});
    QFile file(path);
    // Opened without the text flag, so the bytes go out as built, with no translation of line
    // ends.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A failed write returns -1 and a partial one a smaller count; both differ from the size and
    // give false.
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}
