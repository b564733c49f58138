"""Layout of the card sprite sheet and the colour code of its cells.

The sheet is cut into 13 x 4 cells, numbered row by row from the top left.
Cell matrix m maps (u, v) to (x_m + u * w, 1 - y_m - v * h); the game
multiplies every cell matrix by scale (-1, 1, 1) on the right, so frame m
samples (x_m - u * w, ...): the cell left of m, mirrored, and for the first
column the last column of the same row (textures repeat).  Frame
suit * 13 + rank (mod 52) therefore lands on cell (row, column - 1 mod 13)
of cell m = (suit * 13 + rank) mod 52.
"""

COLUMNS = 13
ROWS = 4
SUITS = ("heart", "diamond", "spade", "club")
RANKS = ("A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K")


def frame_cell(frame):
    """(row, column) of the sheet that frame shows after the game's mirror."""
    m = frame % (COLUMNS * ROWS)
    return m // COLUMNS, (m % COLUMNS - 1) % COLUMNS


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
