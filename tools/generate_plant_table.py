#!/usr/bin/env python3
"""Writes src/resources/plant_table.txt, the plant table the program carries.

The table has 255 lines separated by CR LF (no line break after the last line). Each line is
"<key>=" followed by 14 fields separated by "|":

  PlantId | SeedId | Name | ShopFlag | Field5 | Charm | SellPrice | BuyPrice | Field9 |
  StageMinutes | Yield | Field12 | Experience | Level

Most rows are fixed game data written out below. The 150 rose variants and the 55 combined
flowers get their growth and reward figures from the rules in RoseVariant() and
CombinedFlower(); both rules reproduce the known rows of their family exactly.

Usage: generate_plant_table.py [--check] [OUTPUT]
  With --check the file is not written; the exit code says whether it is up to date.
"""

from fractions import Fraction
import os
import sys

PREFIXES = ["四季", "含羞", "百日", "流云", "霸王", "羽衣", "厅香", "迷迭", "多情", "彼岸"]
COMBINED_FLOWERS = ["五福花", "快乐游", "幸福花", "国色天香", "白玉荷", "垂丝海棠", "赤子之心",
                    "金色阳光", "爱丽丝", "洛拉多"]

# PlantId, SeedId, Name, Charm, SellPrice, BuyPrice, StageMinutes, Yield, Field12,
# Experience, Level. All sold in the shop (ShopFlag 1, Field5 1, Field9 0).
SHOP_FLOWERS = [
    (216, 116, "牵牛花", 1, 6, 36, "60,180,360,600", 20, 12, 25, "0"),
    (217, 117, "蒲公英", 1, 10, 58, "120,300,540,900", 22, 13, 28, "1"),
    (233, 133, "梅花", 1, 4, 60, "60,120,180,300", 22, 16, 11, "2"),
    (218, 118, "雏菊", 1, 12, 92, "180,420,720,1080", 23, 14, 30, "3"),
    (219, 119, "牡丹", 2, 15, 156, "180,450,780,1200", 25, 15, 32, "5"),
    (220, 120, "茉莉花", 2, 18, 226, "210,510,870,1320", 28, 17, 35, "7"),
    (221, 121, "栀子花", 3, 25, 318, "300,720,1260,1800", 30, 18, 38, "9"),
    (234, 134, "海棠花", 3, 29, 350, "360,780,1320,1980", 30, 18, 45, "11"),
    (222, 122, "康乃馨", 3, 32, 456, "360,840,1440,2100", 32, 19, 40, "13"),
    (223, 123, "向日葵", 3, 38, 584, "420,960,1680,2460", 35, 21, 45, "16"),
    (224, 124, "百合花", 3, 40, 600, "480,1080,1860,2700", 38, 23, 48, "18"),
    (225, 125, "郁金香", 4, 49, 718, "600,1380,2400,3600", 40, 24, 50, "20"),
    (226, 126, "天竺葵", 5, 56, 900, "720,1620,2760,4140", 42, 25, 52, "22"),
    (235, 135, "勿忘我", 5, 58, 950, "780,1740,2880,4200", 42, 25, 60, "24"),
    (227, 127, "风信子", 5, 68, 1000, "960,2100,3480,5160", 43, 26, 53, "25"),
    (228, 128, "薰衣草", 5, 78, 1250, "1080,2340,3900,5760", 45, 27, 55, "26"),
    (229, 129, "金鱼草", 6, 89, 1500, "1320,2820,4620,6780", 48, 29, 60, "28"),
    (230, 130, "蝴蝶兰", 8, 105, 2000, "1500,3240,5280,7680", 50, 30, 70, "30"),
]
LILAC = (237, 137, "丁香花", 2, 14, 102, "180,480,780,1140", 24, 14, 30, "4 ")
HIBISCUS = (238, 138, "芙蓉", 3, 35, 500, "420,960,1560,2280", 35, 21, 42, "15")
LOOSESTRIFE = (700, 139, "千屈菜", 1, 58, 999, "180,480,780,4080", 18, 10, 50, "0")

# PlantId, Name, Charm, SellPrice, Field9, StageMinutes, Field12, Experience, Level.
# Not sold (ShopFlag 2), BuyPrice 0, Yield 40.
ROSES = [
    (36, "免费玫瑰", 1, 0, 0, "5,10,20,30", 10, 8, "0"),
    (21, "红玫瑰", 1, 100, 20, "10,30,60,120", 10, 15, "0"),
    (22, "白玫瑰", 2, 100, 30, "30,60,120,270", 10, 24, "1"),
    (23, "黄玫瑰", 3, 120, 50, "30,60,120,300", 10, 34, "2"),
    (24, "粉玫瑰", 4, 150, 90, "40,120,240,480", 10, 55, "5"),
    (25, "蓝玫瑰", 5, 200, 100, "60,120,300,600", 15, 67, "8"),
    (26, "橙玫瑰", 6, 250, 0, "90,180,480,900", 15, 90, "10"),
    (27, "紫玫瑰", 7, 280, 0, "180,360,720,1200", 18, 121, "12"),
    (28, "绿玫瑰", 8, 300, 0, "180,420,840,1500", 28, 152, "15"),
    (29, "黑玫瑰", 9, 350, 0, "240,540,1020,1800", 20, 173, "15"),
    (30, "稀世玫瑰", 10, 400, 0, "300,660,1200,2100", 20, 202, "15"),
    (31, "双色玫瑰", 11, 450, 0, "300,660,1320,2400", 20, 227, "16"),
    (32, "浓浓情意", 12, 500, 0, "300,780,1440,2700", 22, 258, "17"),
    (33, "心心相印", 13, 600, 0, "300,780,1500,3000", 22, 285, "18"),
    (34, "同甘共苦", 14, 700, 0, "360,900,1680,3300", 25, 314, "19"),
    (35, "永恒爱恋", 30, 1000, 0, "420,1020,1800,3600", 28, 347, "20"),
]

# Water plants and the two climbing flowers share one set of fields 4 to 14.
WATER_FIELDS = "2|1|1|20|0|0|180,480,780,1140|18|10|50|0"
# (key, PlantId, SeedId, Name) for lines 245 to 255.
WATER_ROWS = [
    ("245", 709, 709, "睡莲"),
    None,  # line 246 is 千屈菜, a shop plant
    ("0", 702, 702, "水葫芦"),
    ("0", 704, 704, "水生美人蕉"),
    ("0", 705, 705, "再力花"),
    ("0", 706, 706, "水仙"),
    ("0", 296, 196, "紫藤花"),
    ("0", 295, 195, "琼花"),
    ("0", 703, 703, "香蒲"),
    ("0", 708, 708, "荷花"),
    ("0", 707, 707, "水生鸢尾"),
]


def line(key, fields):
    assert len(fields) == 14, fields
    return f"{key}=" + "|".join(str(f) for f in fields)


def round_half_up(value):
    return int(Fraction(value) + Fraction(1, 2))


def round_to(value, step):
    return round_half_up(Fraction(value) / step) * step


def ripen_minutes(stages):
    return int(stages.split(",")[3])


def shop_line(key, row):
    plant, seed, name, charm, sell, buy, stages, yld, f12, exp, level = row
    return line(key, [plant, seed, name, 1, 1, charm, sell, buy, 0, stages, yld, f12, exp, level])


def rose_line(key, row):
    plant, name, charm, sell, f9, stages, f12, exp, level = row
    return line(key, [plant, plant, name, 2, 1, charm, sell, 0, f9, stages, 40, f12, exp, level])


def rose_variant(rose, prefix):
    """A rose variant: the rose's prices and level, more charm and experience, longer growth.

    Each figure scales the rose's own figure by a factor that moves evenly with the prefix,
    from the first prefix (四季, as 四季红玫瑰) to the last (彼岸, as 彼岸永恒爱恋).
    """
    plant, name, charm, sell, f9, stages, f12, exp, level = rose
    t = Fraction(prefix, len(PREFIXES) - 1)

    def between(first, last):
        return first + (last - first) * t

    charm_v = round_half_up(charm * between(Fraction(3), Fraction(125, 30)))
    exp_v = round_half_up(exp * between(Fraction(38, 15), Fraction(1680, 347)))
    ripen = round_to(ripen_minutes(stages) * between(Fraction(2), Fraction(7800, 3600)), 10)
    second = round_to(ripen * between(Fraction(1, 4), Fraction(2220, 7800)), 10)
    third = round_to(ripen * between(Fraction(1, 2), Fraction(4920, 7800)), 10)
    colour = [r[0] for r in ROSES[1:]].index(plant)
    variant_id = 550 + 10 * colour + prefix
    return (variant_id, PREFIXES[prefix] + name, charm_v, sell, f9, f"0,{second},{third},{ripen}",
            f12, exp_v, level)


def combined_flower(prefix, flower):
    """A combined flower: all figures grow with the rank of its prefix and its flower."""
    rank = prefix + flower  # 0 (四季五福花) to 18 (彼岸洛拉多)
    ripen = 600 + 150 * rank
    charm = 4 + rank // 2
    sell = 8 + 3 * rank
    yld = 22 + rank
    f12 = 16 + rank // 2
    exp = 30 + 5 * rank
    return [charm, sell, f"0,{ripen // 5},{ripen * 3 // 5},{ripen}", yld, f12, exp]


def build_lines():
    lines = [
        "1=231|131|老虎花|2|1|1|20|0|0|1,3,6,10|18|10|50|0",
        "2=232|132|鸡冠花|2|1|1|3|0|0|1,3,5,8|18|10|1|0",
    ]
    for row in SHOP_FLOWERS:
        lines.append(shop_line(len(lines) + 1, row))
    lines.append("21=236|136|阳春花|2|1|50|20|0|0|10,20,40,60|40|24|300|0 ")

    plant = 240
    for p, prefix in enumerate(PREFIXES):
        for f in range(p, len(COMBINED_FLOWERS)):
            charm, sell, stages, yld, f12, exp = combined_flower(p, f)
            name = prefix + COMBINED_FLOWERS[f]
            lines.append(line(len(lines) + 1, [plant, plant - 100, name, 2, 1, charm, sell, 0, 0,
                                                stages, yld, f12, exp, "0 "]))
            plant += 1
    assert plant == 295

    for rose in ROSES:
        lines.append(rose_line(len(lines) + 1, rose))

    for rose in ROSES[1:]:
        for p in range(len(PREFIXES)):
            plant_v, name, charm, sell, f9, stages, f12, exp, level = rose_variant(rose, p)
            lines.append(line(len(lines) + 1, [plant_v, plant_v, name, 2, 1, charm, sell, 0, f9,
                                                stages, 40, f12, exp, level]))

    lines.append(shop_line(len(lines) + 1, LILAC))
    lines.append(shop_line(len(lines) + 1, HIBISCUS))
    for row in WATER_ROWS:
        if row is None:
            lines.append(shop_line("139", LOOSESTRIFE))
            continue
        key, plant_w, seed, name = row
        lines.append(f"{key}={plant_w}|{seed}|{name}|{WATER_FIELDS}")
    return lines


def check(lines):
    """The facts every consumer of the table relies on."""
    assert len(lines) == 255
    rows = [l.split("=", 1)[1].split("|") for l in lines]
    assert all(len(r) == 14 for r in rows)
    assert all(len(r[9].split(",")) == 4 for r in rows)
    assert sum(r[9].startswith("0") for r in rows) == 205
    assert all(r[4] == "1" for r in rows)
    assert sum(r[3] == "2" for r in rows) == 234
    assert sum(r[13].endswith(" ") for r in rows) == 57
    for column in (0, 1, 2):
        assert len({r[column] for r in rows}) == 255, column
    examples = {
        22: "22=240|140|四季五福花|2|1|4|8|0|0|0,120,360,600|22|16|30|0 ",
        93: "93=550|550|四季红玫瑰|2|1|3|100|0|20|0,60,120,240|40|10|38|0",
        242: "242=699|699|彼岸永恒爱恋|2|1|125|1000|0|0|0,2220,4920,7800|40|28|1680|20",
        247: "0=702|702|水葫芦|2|1|1|20|0|0|180,480,780,1140|18|10|50|0",
    }
    for number, text in examples.items():
        assert lines[number - 1] == text, (lines[number - 1], text)


def main(argv):
    check_only = "--check" in argv
    args = [a for a in argv if a != "--check"]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = args[0] if args else os.path.join(root, "src", "resources", "plant_table.txt")
    lines = build_lines()
    check(lines)
    data = "\r\n".join(lines).encode("utf-8")
    if check_only:
        with open(output, "rb") as f:
            if f.read() != data:
                print(f"{output} is out of date; run {sys.argv[0]}", file=sys.stderr)
                return 1
        return 0
    with open(output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
