"""Writes the game's HTML pages into resources/graphics.

Every page is ASCII and well-formed XML; html and body stay transparent so
the pages draw over the intro picture and the arena.  Clickable widgets have
an absolute position, a size in pixels and an :active rule.
"""
import os

COMMON = """html, body { background-color: rgba(0,0,0,0); font-family: liberation sans; color: white; }
.button { position: absolute; width: 200px; height: 40px; font-size: 24px; text-align: center;
  background-color: rgba(40,20,80,0.8); border: 2px solid rgb(230,210,120); }
.title { position: absolute; left: 170px; top: 60px; width: 300px; height: 60px; font-size: 48px;
  text-align: center; color: rgb(240,220,255); }
"""


def page(title, style, body):
    return ("<html>\n<head>\n<title>" + title +
            "</title>\n<style>\n" + COMMON + style + "</style>\n</head>\n<body>\n" + body + "</body>\n</html>\n")


def button(name, text, left, top):
    style = ("#%s { left: %dpx; top: %dpx; }\n#%s:active { background-color: rgb(230,210,120); color: black; }\n"
             % (name, left, top, name))
    return style, '<div id="%s" class="button">%s</div>\n' % (name, text)


def menu(title, heading, buttons):
    style, body = "", '<div id="title" class="title">%s</div>\n' % heading
    for name, text, left, top in buttons:
        s, b = button(name, text, left, top)
        style, body = style + s, body + b
    return page(title, style, body)


HUD_STYLE = """.bar { position: absolute; left: 20px; width: 300px; height: 16px; }
.barback { position: absolute; left: 18px; width: 304px; height: 20px; background-color: rgba(0,0,0,0.5); }
#life { top: 20px; background-color: rgb(220,40,40); }
#ammo { top: 46px; background-color: rgb(240,200,40); }
#lifeback { top: 18px; }
#ammoback { top: 44px; }
.text { position: absolute; height: 24px; font-size: 20px; }
#time { left: 340px; top: 12px; width: 80px; font-size: 28px; }
#level { left: 540px; top: 20px; width: 80px; }
#exp { left: 540px; top: 46px; width: 80px; }
#hand { left: 20px; top: 372px; width: 300px; }
#points { left: 340px; top: 372px; width: 100px; }
"""

HUD_BODY = """<div id="lifeback" class="barback"></div>
<div id="ammoback" class="barback"></div>
<div id="life" class="bar"></div>
<div id="ammo" class="bar"></div>
<div id="time" class="text">2:20</div>
<div id="level" class="text">1</div>
<div id="exp" class="text"></div>
<div id="hand" class="text"></div>
<div id="points" class="text"></div>
"""

PAGES = {
    "nivra.html": menu("Nivra", "NIVRA", [("newgame", "NEW GAME", 220, 240), ("exit", "EXIT", 220, 300)]),
    "ui.html": page("Nivra", HUD_STYLE, HUD_BODY),
    "gameover.html": menu("Game over", "GAME OVER", [("exit", "EXIT", 220, 300)]),
    "victory.html": menu("Victory", "VICTORY", [("exit", "EXIT", 220, 300)]),
}


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, text in PAGES.items():
        text.encode("ascii")
        with open(os.path.join(out, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
