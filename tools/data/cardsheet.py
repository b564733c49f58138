"""Layout of the card sprite sheet and the colour code of its cells.

The sheet is cut into 13 x 4 cells, numbered row by row from the top left.
Cell matrix m maps (u, v), v up, onto cell m, so frame suit * 13 + rank
(mod 52) shows cell m = (suit * 13 + rank) mod 52 as drawn.
"""

COLUMNS = 13
ROWS = 4
SUITS = ("heart", "diamond", "spade", "club")
RANKS = ("A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K")


def frame_cell(frame):
    """(row, column) of the sheet that frame shows."""
    m = frame % (COLUMNS * ROWS)
    return m // COLUMNS, m % COLUMNS


def cell_card():
    """{(row, column): (suit, rank)} for the 52 cards."""
    cells = {}
    for suit in range(4):
        for rank in range(1, 14):
            cells[frame_cell(suit * 13 + rank)] = (suit, rank)
    return cells


def block_colour(suit, rank):
    """Colour of the code block of a card: red carries the rank, green the suit."""
    return (rank * 18, 40 + suit * 60, 200)


def decode_block(rgb, tolerance=6):
    """(suit, rank) of a code block colour, or None."""
    r, g, b = rgb[:3]
    if abs(b - 200) > tolerance:
        return None
    rank = round(r / 18)
    suit = round((g - 40) / 60)
    if not (1 <= rank <= 13 and 0 <= suit <= 3):
        return None
    if abs(r - rank * 18) > tolerance or abs(g - 40 - suit * 60) > tolerance:
        return None
    return suit, rank
