#include "ui/grpwidgetaligntable.h"

#include <algorithm> // max
#include <cmath>     // trunc
#include <set>
#include <utility> // pair

#include "ui/grpwidget.h"

namespace
{
float Above0(float value)
{
  return value > 0 ? value : 0;
}

// Declared row heights and cell widths into the table's vectors (-1 open).
void Measure(GRPWIDGET* table, std::vector<float>& columns, std::vector<float>& rows)
{
  std::vector<GRPWIDGET*>& rowList = *table->GetChildren();
  for (size_t r = 0; r < rowList.size(); r++)
  {
    GRPWIDGET* row = rowList[r];
    if (rows.size() <= r)
      rows.push_back(-1);
    if (row->DeclaresHeight())
      rows[r] = std::max(rows[r], row->GetOuterHeight());
    size_t col = 0;
    std::vector<GRPWIDGET*>& cells = *row->GetChildren();
    for (size_t c = 0; c < cells.size(); c++)
    {
      size_t next = col + 1 + (size_t)Above0(cells[c]->GetStyleValue(GRPWIDGETSTYLE_COLSPAN));
      while (columns.size() < next)
        columns.push_back(-1);
      if (cells[c]->HasStyleValue(GRPWIDGETSTYLE_WIDTH))
        columns[c] = std::max(columns[c], cells[c]->GetOuterWidth());
      col = next;
    }
  }
}

// Open entries share what the known ones and the spacings leave; the sum of
// the known entries and spacings.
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
  if (fill && sum <= room && open > 0)
  {
    float each = (float)((int)(std::trunc(room) - sum) / (int)open);
    for (float& size : sizes)
      if (size < 0)
        size = each;
  }
  return sum;
}

typedef std::set<std::pair<size_t, size_t>> GRID;

// Occupied positions of cells spanning rows from above.
GRID MarkSpans(GRPWIDGET* table, size_t columnCount)
{
  GRID occupied;
  std::vector<GRPWIDGET*>& rowList = *table->GetChildren();
  for (size_t r = 0; r < rowList.size(); r++)
  {
    std::vector<GRPWIDGET*>& cells = *rowList[r]->GetChildren();
    size_t passed = 0;
    for (size_t col = 0; col < columnCount;)
    {
      if (occupied.count({col, r}))
      {
        col++;
        passed++;
        continue;
      }
      size_t index = col - passed;
      if (index >= cells.size())
        break;
      GRPWIDGET* cell = cells[index];
      size_t rowspan = (size_t)Above0(cell->GetStyleValue(GRPWIDGETSTYLE_ROWSPAN));
      for (size_t k = 1; k <= rowspan && r + k < rowList.size(); k++)
        occupied.insert({col, r + k});
      size_t colspan = (size_t)Above0(cell->GetStyleValue(GRPWIDGETSTYLE_COLSPAN));
      col += 1 + colspan;
      passed += colspan;
    }
  }
  return occupied;
}

// Spanned size from the start entry over the span, with spacings.
float Spanned(const std::vector<float>& sizes, size_t start, size_t span, float spacing)
{
  float size = sizes[start];
  for (size_t k = 1; k <= span && start + k < sizes.size(); k++)
    size += spacing + sizes[start + k];
  return size;
}

// What the cells of each row that declares no height need (cells spanning
// rows aside); declared rows keep their entry.
void Needs(GRPWIDGET* table, std::vector<float>& rows)
{
  std::vector<GRPWIDGET*>& rowList = *table->GetChildren();
  for (size_t r = 0; r < rowList.size() && r < rows.size(); r++)
  {
    if (rowList[r]->DeclaresHeight())
      continue;
    float need = 0;
    for (GRPWIDGET* cell : *rowList[r]->GetChildren())
    {
      if (Above0(cell->GetStyleValue(GRPWIDGETSTYLE_ROWSPAN)) > 0)
        continue;
      need = std::max(need, cell->GetFlowHeight());
      if (cell->DeclaresHeight())
        need = std::max(need, cell->GetBox()->height);
    }
    rows[r] = need;
  }
}

// The height left over goes to the rows without a declared height in
// proportion to what they need (alike when they need nothing), in whole
// pixels, the last taking what rounding leaves; each such row grows to its
// entry.
void Spread(GRPWIDGET* table, std::vector<float>& rows, float left)
{
  std::vector<GRPWIDGET*>& rowList = *table->GetChildren();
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
    if (rowList[r]->DeclaresHeight())
      continue;
    seen++;
    float more = total > 0 ? std::trunc(left * rows[r] / total) : std::trunc(left / (float)open);
    if (seen == open)
      more = left - given;
    given += more;
    rows[r] += Above0(more);
    rowList[r]->GrowHeight(rows[r]);
  }
}

void Place(GRPWIDGET* table, const std::vector<float>& columns, const std::vector<float>& rows, const GRID& occupied)
{
  float y = std::trunc(table->GetStyleValue(GRPWIDGETSTYLE_PADDINGTOP));
  float widest = 0;
  std::vector<GRPWIDGET*>& rowList = *table->GetChildren();
  for (size_t r = 0; r < rowList.size() && r < rows.size(); r++)
  {
    GRPWIDGET* row = rowList[r];
    float hs = row->GetStyleValue(GRPWIDGETSTYLE_HSPACING);
    float vs = row->GetStyleValue(GRPWIDGETSTYLE_VSPACING);
    // A row is as wide as the grid, its background under every cell.
    if (!columns.empty())
      row->GrowWidth(Spanned(columns, 0, columns.size() - 1, hs));
    widest = std::max(widest, row->GetOuterWidth());
    float rx = std::trunc(table->GetStyleValue(GRPWIDGETSTYLE_PADDINGLEFT)) + hs;
    y += vs;
    row->PlaceNode(rx, y, 0);
    float cx = 0;
    std::vector<GRPWIDGET*>& cells = *row->GetChildren();
    for (size_t c = 0; c < cells.size(); c++)
    {
      GRPWIDGET* cell = cells[c];
      size_t col = c;
      while (col < columns.size() && occupied.count({col, r}))
      {
        cx += columns[col] + hs;
        col++;
      }
      // A cell past the last column has no place on the grid.
      if (col >= columns.size())
        break;
      float w = Spanned(columns, col, (size_t)Above0(cell->GetStyleValue(GRPWIDGETSTYLE_COLSPAN)), hs);
      float h = Spanned(rows, r, (size_t)Above0(cell->GetStyleValue(GRPWIDGETSTYLE_ROWSPAN)), vs);
      cell->GrowWidth(w);
      cell->GrowHeight(h);
      cell->PlaceNode(cx, 0, 0);
      cell->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
      cx += std::trunc(w) + hs;
    }
    y += rows[r];
  }
  if (widest > table->GetOuterWidth())
    table->Widen(widest);
}
} // namespace

bool GRPWIDGETALIGNTABLE::Align(GRPWIDGET* table)
{
  table->ClearDirty(GRPWIDGET_DIRTY_LAYOUT);
  std::vector<float>& columns = *table->GetColumnWidths();
  std::vector<float>& rows = *table->GetRowHeights();
  columns.clear();
  rows.clear();
  Measure(table, columns, rows);
  float hs = table->GetStyleValue(GRPWIDGETSTYLE_HSPACING);
  float vs = table->GetStyleValue(GRPWIDGETSTYLE_VSPACING);
  float contentWidth = table->GetContentWidth();
  float sum = Share(columns, hs, contentWidth, false);
  if (sum > contentWidth)
  {
    table->Widen(sum, false);
    return true;
  }
  Share(columns, hs, contentWidth, true);

  // Rows take what their cells need first, then share what the table has
  // left; a table too low for them grows.
  Needs(table, rows);
  float contentHeight = table->GetContentHeight();
  float sum2 = Share(rows, vs, contentHeight, false);
  if (sum2 > contentHeight)
    table->GrowHeight(sum2);
  Spread(table, rows, Above0(std::trunc(table->GetContentHeight()) - sum2));
  Place(table, columns, rows, MarkSpans(table, columns.size()));
  return true;
}
