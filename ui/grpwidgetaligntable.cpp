#include "ui/grpwidgetaligntable.h"

#include <algorithm> // max
#include <cmath>     // round, trunc
#include <set>
#include <utility> // pair

#include "ui/grpwidget.h"

namespace
{
float Above0(float value)
{
  return value > 0 ? value : 0;
}

size_t Span(GRPWIDGET* cell, int property)
{
  return (size_t)Above0(cell->GetStyleValue(property));
}

// A table's rows and its captions, which stand above the rows.
struct PARTS
{
  std::vector<GRPWIDGET*> rows;
  std::vector<GRPWIDGET*> captions;
};

PARTS Split(GRPWIDGET* table)
{
  PARTS parts;
  for (GRPWIDGET* child : *table->GetChildren())
    (*child->GetTag() == u"caption" ? parts.captions : parts.rows).push_back(child);
  return parts;
}

// The first grid column of each cell, by row: a cell takes the first column
// that neither a cell before it in the row nor one spanning rows from above
// holds.
typedef std::vector<std::vector<size_t>> GRID;

GRID Columns(const std::vector<GRPWIDGET*>& rows)
{
  GRID grid(rows.size());
  std::set<std::pair<size_t, size_t>> occupied;
  for (size_t r = 0; r < rows.size(); r++)
  {
    size_t col = 0;
    for (GRPWIDGET* cell : *rows[r]->GetChildren())
    {
      while (occupied.count({col, r}))
        col++;
      grid[r].push_back(col);
      size_t colspan = Span(cell, GRPWIDGETSTYLE_COLSPAN);
      for (size_t k = 1; k <= Span(cell, GRPWIDGETSTYLE_ROWSPAN) && r + k < rows.size(); k++)
        for (size_t j = 0; j <= colspan; j++)
          occupied.insert({col + j, r + k});
      col += 1 + colspan;
    }
  }
  return grid;
}

float BorderWidth(GRPWIDGET* widget)
{
  GRPWIDGETBOX* box = widget->GetBox();
  return box->marginLeft + box->borderLeft + box->borderRight + box->marginRight;
}

bool IsTable(GRPWIDGET* widget)
{
  return widget->GetStyleValue(GRPWIDGETSTYLE_DISPLAY) == 13;
}

bool IsCell(GRPWIDGET* widget)
{
  return *widget->GetTag() == u"td" || *widget->GetTag() == u"th";
}

float Least(GRPWIDGET* table);
float CaptionLeast(const std::vector<GRPWIDGET*>& captions);
float LeastWidth(GRPWIDGET* widget);

// What a cell of one column needs of it, its edges included.
float CellLeast(GRPWIDGET* cell)
{
  return LeastWidth(cell) + BorderWidth(cell);
}

// Declared row heights and cell widths into the table's vectors (-1 open),
// and the least width of each column (what its cells' content cannot go
// below, edges included). The columns are those the widest row's cells and
// spans make; a declared width, or the least width of a cell of one column,
// goes to the cell's grid column.
void Measure(const std::vector<GRPWIDGET*>& rowList, const GRID& grid, std::vector<float>& columns,
             std::vector<float>& least, std::vector<float>& rows)
{
  for (size_t r = 0; r < rowList.size(); r++)
  {
    GRPWIDGET* row = rowList[r];
    rows.push_back(row->DeclaresHeight() ? row->GetOuterHeight() : -1);
    size_t next = 0;
    std::vector<GRPWIDGET*>& cells = *row->GetChildren();
    for (size_t c = 0; c < cells.size(); c++)
    {
      next += 1 + Span(cells[c], GRPWIDGETSTYLE_COLSPAN);
      while (columns.size() < next)
      {
        columns.push_back(-1);
        least.push_back(0);
      }
      size_t col = grid[r][c];
      if (col >= columns.size())
        continue;
      if (cells[c]->HasStyleValue(GRPWIDGETSTYLE_WIDTH))
        columns[col] = std::max(columns[col], cells[c]->GetOuterWidth());
      if (Span(cells[c], GRPWIDGETSTYLE_COLSPAN) == 0)
        least[col] = std::max(least[col], CellLeast(cells[c]));
    }
  }
}

// The whole pixel nearest to the part of the room that a share of the total
// reaches.
float Edge(float room, float share, float total)
{
  return std::round(room * share / total);
}

// Open entries share what the known ones and the spacings leave (nothing
// when they leave nothing); the sum of the known entries and spacings.
float Share(std::vector<float>& sizes, float spacing, float room, bool fill)
{
  float sum = spacing;
  size_t open = sizes.size();
  for (float size : sizes)
  {
    if (size >= 0)
    {
      open--;
      sum += size;
    }
    sum += spacing;
  }
  if (fill && open > 0)
  {
    // Alike in whole pixels, their edges the nearest to the exact shares'.
    float left = Above0(std::trunc(room - sum));
    size_t j = 0;
    for (float& size : sizes)
      if (size < 0)
      {
        size = Edge(left, (float)(j + 1), (float)open) - Edge(left, (float)j, (float)open);
        j++;
      }
  }
  return sum;
}

// A column a nested table does not fit in widens to it: a known one at
// once, an open one when its share of the room is less.
void Fit(std::vector<float>& columns, const std::vector<float>& least, float spacing, float room)
{
  for (size_t c = 0; c < columns.size(); c++)
    if (columns[c] >= 0 && least[c] > columns[c])
      columns[c] = least[c];
  for (bool raised = true; raised;)
  {
    raised = false;
    std::vector<float> shared = columns;
    Share(shared, spacing, room, true);
    for (size_t c = 0; c < columns.size(); c++)
      if (columns[c] < 0 && least[c] > shared[c])
      {
        columns[c] = least[c];
        raised = true;
      }
  }
}

bool IsPercentWide(GRPWIDGET* widget)
{
  return widget->HasStyleValue(GRPWIDGETSTYLE_WIDTH) &&
         widget->GetOwnStyleUnit(GRPWIDGETSTYLE_WIDTH) == GRPWIDGETSTYLE_UNIT_PERCENT;
}

// The content width of the width the table has: an earlier run widened it
// past what it declares for its columns; a percentage is of the cell that
// holds it (as its cell fit it).
float Room(GRPWIDGET* table)
{
  GRPWIDGETBOX* box = table->GetBox();
  if (IsPercentWide(table) && table->GetParent() && IsCell(table->GetParent()))
    return Above0(box->width - box->paddingLeft - box->paddingRight);
  return table->GetContentWidth() + Above0(box->width - table->GetStyleValue(GRPWIDGETSTYLE_WIDTH));
}

// The width a nested table needs: a width it declares in pixels, or the
// one an earlier run widened it to; with a percentage (of its cell, which
// it follows) only what its columns or its widest caption need, its edges
// included.
float Least(GRPWIDGET* table)
{
  if (!IsPercentWide(table))
    return table->HasStyleValue(GRPWIDGETSTYLE_WIDTH) ? table->GetOuterWidth() : 0;
  std::vector<float> columns, least, rows;
  PARTS parts = Split(table);
  Measure(parts.rows, Columns(parts.rows), columns, least, rows);
  float hs = table->GetStyleValue(GRPWIDGETSTYLE_HSPACING);
  Fit(columns, least, hs, 0);
  GRPWIDGETBOX* box = table->GetBox();
  return std::max(Share(columns, hs, 0, false), CaptionLeast(parts.captions)) + box->paddingLeft +
         box->paddingRight + BorderWidth(table);
}

bool IsPixelWide(GRPWIDGET* widget)
{
  return widget->HasStyleValue(GRPWIDGETSTYLE_WIDTH) && !IsPercentWide(widget);
}

// The width the widget's content cannot go below, its padding included: its
// longest word, or its widest picture, table or box of a width in pixels.
float LeastWidth(GRPWIDGET* widget)
{
  float widest = 0;
  for (GRPWIDGET* child : *widget->GetChildren())
  {
    if (!child->IsShown() || child->IsAbsolute())
      continue;
    float w = 0;
    if (IsTable(child))
      w = IsPercentWide(child) ? Least(child) : child->GetOuterWidth();
    else if (child->IsAnonymousWord() || IsPixelWide(child) || *child->GetTag() == u"img")
      w = child->GetOuterWidth();
    else if (!child->GetChildren()->empty())
      w = LeastWidth(child) + BorderWidth(child);
    widest = std::max(widest, w);
  }
  GRPWIDGETBOX* box = widget->GetBox();
  return widest + box->paddingLeft + box->paddingRight;
}

// The widest caption's least width, its edges included.
float CaptionLeast(const std::vector<GRPWIDGET*>& captions)
{
  float widest = 0;
  for (GRPWIDGET* caption : captions)
    widest = std::max(widest, LeastWidth(caption) + BorderWidth(caption));
  return widest;
}

// The least width of each column: that of its widest cell of one column,
// edges included.
std::vector<float> Floors(const std::vector<GRPWIDGET*>& rowList, const GRID& grid, size_t count)
{
  std::vector<float> floors(count, 0);
  for (size_t r = 0; r < rowList.size(); r++)
  {
    std::vector<GRPWIDGET*>& cells = *rowList[r]->GetChildren();
    for (size_t c = 0; c < cells.size(); c++)
      if (grid[r][c] < count && Span(cells[c], GRPWIDGETSTYLE_COLSPAN) == 0)
        floors[grid[r][c]] = std::max(floors[grid[r][c]], CellLeast(cells[c]));
  }
  return floors;
}

// Columns that cells declare (declared >= 0) give way, each by its part of
// what they have above their least widths, until the columns fit the room
// or each is at its least; the sum of the columns and spacings after.
float GiveWay(std::vector<float>& columns, const std::vector<float>& declared, const std::vector<float>& floors,
              float spacing, float room)
{
  float sum = Share(columns, spacing, room, false);
  float give = 0;
  size_t last = columns.size();
  for (size_t c = 0; c < columns.size(); c++)
    if (declared[c] >= 0 && columns[c] > floors[c])
    {
      give += columns[c] - floors[c];
      last = c;
    }
  if (give <= 0 || sum <= room)
    return sum;
  float excess = std::min(sum - room, give);
  float taken = 0;
  for (size_t c = 0; c <= last; c++)
    if (declared[c] >= 0 && columns[c] > floors[c])
    {
      float part = c == last ? excess - taken : std::round((columns[c] - floors[c]) * excess / give);
      columns[c] -= part;
      taken += part;
    }
  return Share(columns, spacing, room, false);
}

// With no open column, the columns share what they leave of the room by
// their widths, in whole pixels whose edges are the nearest to the exact
// shares'.
void Stretch(std::vector<float>& columns, float spacing, float room)
{
  float sum = Share(columns, spacing, room, false);
  float total = 0;
  for (float size : columns)
  {
    if (size < 0)
      return;
    total += size;
  }
  float left = std::trunc(room - sum);
  if (columns.empty() || total <= 0 || left <= 0)
    return;
  float reached = 0;
  for (float& size : columns)
  {
    float part = Edge(left, reached + size, total) - Edge(left, reached, total);
    reached += size;
    size += part;
  }
}

// The content height of the height the table declares, 0 while it declares
// none (the height read would be an ancestor's, or one an earlier layout
// gave it).
float Height(GRPWIDGET* table)
{
  return table->DeclaresHeight() ? Above0(table->GetContentHeight()) : 0;
}

// Spanned size from the start entry over the span, with spacings.
float Spanned(const std::vector<float>& sizes, size_t start, size_t span, float spacing)
{
  float size = sizes[start];
  for (size_t k = 1; k <= span && start + k < sizes.size(); k++)
    size += spacing + sizes[start + k];
  return size;
}

// Where a column starts, from the row's start.
float Start(const std::vector<float>& columns, size_t col, float spacing)
{
  float x = 0;
  for (size_t k = 0; k < col && k < columns.size(); k++)
    x += std::trunc(columns[k]) + spacing;
  return x;
}

float BorderHeight(GRPWIDGET* widget)
{
  return widget->GetBox()->borderTop + widget->GetBox()->borderBottom;
}

// Tables in the cell whose width is a percentage take it of the cell's
// content width, or what their columns need when that is more; those whose
// width changes are laid out again. True when one changed.
bool FitNested(GRPWIDGET* cell)
{
  GRPWIDGETBOX* box = cell->GetBox();
  float content = box->width - box->paddingLeft - box->paddingRight;
  bool changed = false;
  for (GRPWIDGET* child : *cell->GetChildren())
  {
    if (!IsTable(child) || !IsPercentWide(child))
      continue;
    float share = content * child->GetOwnStyleValue(GRPWIDGETSTYLE_WIDTH) / 100.0f - BorderWidth(child);
    if (child->FitWidth(std::max(share, Least(child) - BorderWidth(child))) && child->GetAligner())
    {
      child->GetAligner()->Align(child);
      changed = true;
    }
  }
  return changed;
}

// Each cell takes its columns, borders inside them; one whose width changes
// lays its content out again, so that its rows see what it needs there.
void FitCells(const std::vector<GRPWIDGET*>& rowList, const GRID& grid, const std::vector<float>& columns)
{
  for (size_t r = 0; r < rowList.size(); r++)
  {
    std::vector<GRPWIDGET*>& cells = *rowList[r]->GetChildren();
    for (size_t c = 0; c < cells.size() && grid[r][c] < columns.size(); c++)
    {
      GRPWIDGET* cell = cells[c];
      float hs = rowList[r]->GetStyleValue(GRPWIDGETSTYLE_HSPACING);
      float w = Spanned(columns, grid[r][c], Span(cell, GRPWIDGETSTYLE_COLSPAN), hs) - BorderWidth(cell);
      bool fit = cell->FitWidth(w);
      if ((FitNested(cell) || fit) && cell->GetAligner())
        cell->GetAligner()->Align(cell);
    }
  }
}

// What a cell needs, borders included: its blocks' height, or its declared
// height when that is more.
float CellNeed(GRPWIDGET* cell)
{
  float need = cell->GetFlowHeight();
  if (cell->DeclaresHeight())
    need = std::max(need, cell->GetBox()->height);
  return need + BorderHeight(cell);
}

// An entry's whole-pixel part of what is left, in proportion to what it
// needs of the total (alike over the count when they need nothing).
float Portion(float left, float need, float total, size_t count)
{
  return total > 0 ? std::trunc(left * need / total) : std::trunc(left / (float)count);
}

// What a spanning cell needs past its rows goes by their portions to those
// of them that declare no height (to all when each declares one), the last
// taking what rounding leaves.
void SpreadSpan(std::vector<float>& rows, const std::vector<bool>& declared, size_t first, size_t span,
                float spacing, float need)
{
  size_t end = std::min(rows.size(), first + span + 1);
  float more = need - Spanned(rows, first, span, spacing);
  if (more <= 0)
    return;
  bool open = false;
  for (size_t r = first; r < end; r++)
    open = open || !declared[r];
  float total = 0;
  size_t count = 0, last = first;
  for (size_t r = first; r < end; r++)
    if (!open || !declared[r])
    {
      total += rows[r];
      count++;
      last = r;
    }
  float given = 0;
  for (size_t r = first; r < end; r++)
  {
    if (open && declared[r])
      continue;
    float part = r == last ? more - given : Portion(more, rows[r], total, count);
    given += part;
    rows[r] += part;
  }
}

// What the cells of each row need; a declared row height is a least height.
// Cells spanning rows then share what they need past those rows. A row
// declares a height when it or a cell of it within the row does.
void Needs(const std::vector<GRPWIDGET*>& rowList, std::vector<float>& rows)
{
  std::vector<bool> declared(rows.size(), false);
  for (size_t r = 0; r < rowList.size() && r < rows.size(); r++)
  {
    declared[r] = rowList[r]->DeclaresHeight();
    float need = declared[r] ? rows[r] : 0;
    for (GRPWIDGET* cell : *rowList[r]->GetChildren())
      if (Span(cell, GRPWIDGETSTYLE_ROWSPAN) == 0)
      {
        need = std::max(need, CellNeed(cell));
        declared[r] = declared[r] || cell->DeclaresHeight();
      }
    rows[r] = need;
  }
  for (size_t r = 0; r < rowList.size() && r < rows.size(); r++)
  {
    float vs = rowList[r]->GetStyleValue(GRPWIDGETSTYLE_VSPACING);
    for (GRPWIDGET* cell : *rowList[r]->GetChildren())
      if (Span(cell, GRPWIDGETSTYLE_ROWSPAN) > 0)
        SpreadSpan(rows, declared, r, Span(cell, GRPWIDGETSTYLE_ROWSPAN), vs, CellNeed(cell));
  }
}

// The height left over goes to the rows without a declared height by their
// portions, the last taking what rounding leaves; each row grows to its
// entry.
void Spread(const std::vector<GRPWIDGET*>& rowList, std::vector<float>& rows, float left)
{
  float total = 0;
  size_t open = 0;
  for (size_t r = 0; r < rowList.size() && r < rows.size(); r++)
    if (!rowList[r]->DeclaresHeight())
    {
      total += rows[r];
      open++;
    }
  float given = 0;
  for (size_t r = 0, seen = 0; r < rowList.size() && r < rows.size(); r++)
  {
    if (!rowList[r]->DeclaresHeight())
    {
      seen++;
      float more = Portion(left, rows[r], total, open);
      if (seen == open)
        more = left - given;
      given += more;
      rows[r] += Above0(more);
    }
    rowList[r]->GrowHeight(rows[r]);
  }
}

// Captions one under another from the table's padding corner, each as wide
// as the table's content, widened or not; the height they take.
float PlaceCaptions(GRPWIDGET* table, const std::vector<GRPWIDGET*>& captions)
{
  float x = std::trunc(table->GetStyleValue(GRPWIDGETSTYLE_PADDINGLEFT));
  float y = 0;
  for (GRPWIDGET* caption : captions)
  {
    GRPWIDGETBOX* box = caption->GetBox();
    if (caption->FitWidth(Room(table) - BorderWidth(caption)) && caption->GetAligner())
    {
      // Its lines at the new width make its height anew.
      if (!caption->DeclaresHeight())
        caption->FitHeight(0);
      caption->GetAligner()->Align(caption);
    }
    caption->PlaceNode(x + box->marginLeft + box->borderLeft,
                       std::trunc(table->GetStyleValue(GRPWIDGETSTYLE_PADDINGTOP)) + y + box->marginTop +
                         box->borderTop,
                       0);
    y += caption->GetOuterHeight();
  }
  return y;
}

void Place(GRPWIDGET* table, const std::vector<GRPWIDGET*>& rowList, const GRID& grid,
           const std::vector<float>& columns, const std::vector<float>& rows, float top)
{
  float y = std::trunc(table->GetStyleValue(GRPWIDGETSTYLE_PADDINGTOP)) + top;
  float widest = 0;
  for (size_t r = 0; r < rowList.size() && r < rows.size(); r++)
  {
    GRPWIDGET* row = rowList[r];
    float hs = row->GetStyleValue(GRPWIDGETSTYLE_HSPACING);
    float vs = row->GetStyleValue(GRPWIDGETSTYLE_VSPACING);
    // A row is as wide as the grid, its background under every cell.
    if (!columns.empty())
      row->FitWidth(Spanned(columns, 0, columns.size() - 1, hs));
    widest = std::max(widest, row->GetOuterWidth());
    float rx = std::trunc(table->GetStyleValue(GRPWIDGETSTYLE_PADDINGLEFT)) + hs;
    y += vs;
    row->PlaceNode(rx, y, 0);
    std::vector<GRPWIDGET*>& cells = *row->GetChildren();
    // A cell past the last column has no place on the grid.
    for (size_t c = 0; c < cells.size() && grid[r][c] < columns.size(); c++)
    {
      GRPWIDGET* cell = cells[c];
      GRPWIDGETBOX* box = cell->GetBox();
      float h = Spanned(rows, r, Span(cell, GRPWIDGETSTYLE_ROWSPAN), vs);
      cell->GrowHeight(h - BorderHeight(cell));
      cell->PlaceNode(Start(columns, grid[r][c], hs) + box->marginLeft + box->borderLeft, box->borderTop, 0);
      cell->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
    }
    // A cell spanning rows below grew its row with it: the row keeps its own.
    if (row->GetBox()->height != std::trunc(rows[r]))
      row->FitHeight(rows[r]);
    y += rows[r];
  }
  if (widest > table->GetOuterWidth())
    table->Widen(widest);
}
} // namespace

namespace
{
// Rounds a table's columns may widen it in, each by more than a step: a
// sum that differs from the room by its rounding alone lays out no more.
const int WIDEN_ROUNDS = 8;
const float WIDEN_STEP = 1.0f / 64.0f;
} // namespace

bool GRPWIDGETALIGNTABLE::Align(GRPWIDGET* table)
{
  for (int round = 0; !Lay(table, round + 1 < WIDEN_ROUNDS); round++)
    ;
  return true;
}

bool GRPWIDGETALIGNTABLE::Lay(GRPWIDGET* table, bool mayWiden)
{
  table->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
  std::vector<float>& columns = *table->GetColumnWidths();
  std::vector<float>& rows = *table->GetRowHeights();
  columns.clear();
  rows.clear();
  PARTS parts = Split(table);
  GRID grid = Columns(parts.rows);
  std::vector<float> least;
  Measure(parts.rows, grid, columns, least, rows);
  float hs = table->GetStyleValue(GRPWIDGETSTYLE_HSPACING);
  float vs = table->GetStyleValue(GRPWIDGETSTYLE_VSPACING);
  float contentWidth = Room(table);
  std::vector<float> declared = columns;
  Fit(columns, least, hs, contentWidth);
  // At least as wide as its widest caption's least width; a table that
  // declares its width keeps it while its declared columns can give way.
  float target = std::max(contentWidth, CaptionLeast(parts.captions));
  float sum = Share(columns, hs, target, false);
  if (sum > target && table->HasStyleValue(GRPWIDGETSTYLE_WIDTH))
    sum = GiveWay(columns, declared, Floors(parts.rows, grid, columns.size()), hs, target);
  sum = std::max(sum, target);
  if (sum > contentWidth + WIDEN_STEP)
  {
    // Grown, the table is laid out again at its new width; one that
    // cannot grow (the screen's edge, a clipping table) places its cells at
    // their widths past its edge.
    table->Widen(sum, false);
    if (mayWiden && Room(table) > contentWidth + WIDEN_STEP)
      return false;
  }
  // The rows fill the table: open columns take what the others leave, else
  // every column its part.
  Stretch(columns, hs, contentWidth);
  Share(columns, hs, contentWidth, true);
  FitCells(parts.rows, grid, columns);
  float top = PlaceCaptions(table, parts.captions);

  // Rows take what their cells need first, then share what the table has
  // left under its captions; a table too low for them grows.
  Needs(parts.rows, rows);
  float contentHeight = Height(table) - top;
  float sum2 = Share(rows, vs, contentHeight, false);
  // One that declares no height is as high as its captions and rows.
  if (!table->DeclaresHeight())
    table->FitHeight(top + sum2);
  else if (sum2 > contentHeight)
    table->GrowHeight(top + sum2);
  Spread(parts.rows, rows, Above0(std::trunc(Height(table)) - top - sum2));
  Place(table, parts.rows, grid, columns, rows, top);
  return true;
}
