#!/usr/bin/python3
"""Draws the program's own picture set (buttons, bars, window icons) under
the file names the windows and the widget library ask for.

Usage: /usr/bin/python3 tools/make_pictures.py [output folder]
The default output folder is resources/pictures beside this tools folder.
Needs Debian's python3-pil and fonts-dejavu.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# action word -> (colour, symbol)
ACTIONS = {
    "Fermer": ((70, 110, 170), "\u2190"),
    "Annuler": ((200, 60, 50), "\u2717"),
    "Valider": ((40, 150, 70), "\u2713"),
    "Appliquer": ((40, 120, 160), "\u21bb"),
    "Rechercher": ((90, 90, 160), "?"),
    "memoriserCriteres": ((150, 100, 40), "M"),
    "Deplacer": ((120, 80, 150), "\u21c4"),
    "ajouter": ((40, 150, 70), "+"),
    "modifier": ((60, 110, 180), "\u270e"),
    "supprimer": ((200, 60, 50), "\u2212"),
    "imprimer": ((80, 80, 80), "P"),
    "aide": ((60, 130, 190), "?"),
    "ToutSelectionner": ((60, 110, 180), "\u2611"),
    "preselectionner": ((150, 100, 40), "\u2610"),
    "prelevements": ((40, 130, 120), "\u20ac"),
    "immeuble": ((110, 90, 70), "I"),
    "Proprietaire": ((130, 70, 120), "\u263a"),
    "filtrer": ((90, 90, 160), "F"),
    "parametres": ((90, 90, 90), "\u2699"),
    "visualiser": ((60, 110, 180), "\u25c9"),
    "parametrerimpression": ((80, 80, 80), "\u2699"),
    "numeriser": ((40, 130, 120), "N"),
    "envoimail": ((60, 110, 180), "@"),
    "exportermaileva": ((150, 100, 40), "\u2709"),
    "exportertelvio": ((40, 130, 120), "T"),
    "premier": ((60, 110, 180), "\u21e4"),
    "precedent": ((60, 110, 180), "\u25c0"),
    "suivant": ((60, 110, 180), "\u25b6"),
    "dernier": ((60, 110, 180), "\u21e5"),
    "Quitter": ((200, 60, 50), "\u2716"),
}

ACTION_BY_WORD = {k.lower(): v for k, v in ACTIONS.items()}

# file stem -> (action, size, extension); "Disable" variants are added below
PICTURES = []
for word in ("Fermer", "Annuler", "Valider", "Appliquer", "Rechercher",
             "memoriserCriteres", "Deplacer"):
    PICTURES.append((word, 40, "bmp"))
for word in ("ajouter", "modifier", "supprimer", "imprimer", "aide", "annuler",
             "valider", "rechercher", "ToutSelectionner", "preselectionner",
             "prelevements", "immeuble", "Proprietaire", "filtrer", "parametres",
             "visualiser", "parametrerimpression", "numeriser", "envoimail",
             "exportermaileva", "exportertelvio"):
    PICTURES.append((word, 32, "png"))
for word in ("premier", "precedent", "suivant", "dernier"):
    for size in (16, 20, 24):
        PICTURES.append((word, size, "png"))


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def grey(rgb):
    g = int(0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2])
    g = 150 + (g * 60) // 255
    return (g, g, g)


def button(size, colour, symbol, disabled, opaque):
    scale = 4  # drawn large, then reduced, for smooth edges
    big = size * scale
    background = (255, 255, 255, 255) if opaque else (0, 0, 0, 0)
    img = Image.new("RGBA", (big, big), background)
    d = ImageDraw.Draw(img)
    fill = grey(colour) if disabled else colour
    edge = tuple(max(0, c - 40) for c in fill)
    pad = big // 12
    d.rounded_rectangle([pad, pad, big - pad, big - pad], radius=big // 5,
                        fill=fill + (255,), outline=edge + (255,), width=max(2, big // 24))
    f = font(int(big * 0.55))
    box = d.textbbox((0, 0), symbol, font=f)
    w, h = box[2] - box[0], box[3] - box[1]
    ink = (235, 235, 235) if disabled else (255, 255, 255)
    d.text(((big - w) / 2 - box[0], (big - h) / 2 - box[1]), symbol, font=f, fill=ink + (255,))
    return img.resize((size, size), Image.LANCZOS)


def wide_button(width, height, colour, title, symbol):
    img = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([2, 2, width - 3, height - 3], radius=height // 5,
                        fill=colour + (255,), outline=tuple(max(0, c - 40) for c in colour) + (255,),
                        width=2)
    side = height - 20
    d.rounded_rectangle([12, 10, 12 + side, 10 + side], radius=side // 5, fill=(255, 255, 255, 255))
    f = font(int(side * 0.6))
    box = d.textbbox((0, 0), symbol, font=f)
    d.text((12 + (side - (box[2] - box[0])) / 2 - box[0], 10 + (side - (box[3] - box[1])) / 2 - box[1]),
           symbol, font=f, fill=colour + (255,))
    f = font(height // 5)
    d.text((height, height // 2), title, font=f, fill=(255, 255, 255, 255), anchor="lm")
    return img


def save(img, folder, name):
    path = os.path.join(folder, name)
    ext = name.rsplit(".", 1)[1].lower()
    if ext == "bmp":
        img.convert("RGB").save(path, "BMP")
    elif ext == "gif":
        img.convert("RGB").convert("P", palette=Image.ADAPTIVE).save(path, "GIF")
    elif ext == "ico":
        img.save(path, "ICO", sizes=[(16, 16), (32, 32), (48, 48)])
    else:
        img.save(path, "PNG", optimize=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "pictures")
    os.makedirs(folder, exist_ok=True)
    count = 0
    for word, size, ext in PICTURES:
        colour, symbol = ACTION_BY_WORD[word.lower()]
        opaque = ext == "bmp"
        save(button(size, colour, symbol, False, opaque), folder, "%s%d.%s" % (word, size, ext))
        save(button(size, colour, symbol, True, opaque), folder, "%sDisable%d.%s" % (word, size, ext))
        count += 2
    save(button(32, (60, 130, 190), "i", False, False), folder, "infotel32.gif")
    colour, symbol = ACTIONS["Quitter"]
    save(button(32, colour, symbol, False, False), folder, "Quitter32.png")
    # Main window buttons.
    save(wide_button(220, 90, (60, 110, 180), "Sélection", "\u2611"), folder, "BTN_selectionbiens.png")
    save(wide_button(220, 90, (40, 150, 70), "Transfert", "\u21c8"), folder, "BTN_transfertbiens.png")
    save(wide_button(220, 90, (110, 110, 110), "Paramètres", "\u2699"), folder, "BTN_parametres.png")
    # Window icons.
    save(button(48, (60, 110, 180), "Z", False, False), folder, "qul.ico")
    save(button(48, (40, 150, 70), "Z", False, False), folder, "icone.ico")
    print("%d pictures in %s" % (count + 7, os.path.normpath(folder)))


if __name__ == "__main__":
    main()
