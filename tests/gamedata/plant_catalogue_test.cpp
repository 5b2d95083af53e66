/*
 * Checks the carried plant table as raw text, then the catalogue loaded from it, then the lookups
 * on that catalogue. Line i of the text and record i of the catalogue describe the same plant, and
 * three fixed records follow the table's own. Lookups go by plant number or by seed number and
 * hand back the key itself when they have no answer. Two tests feed in small texts of their own to
 * show how malformed lines and repeated numbers are treated.
 */
#include "gamedata/plant_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "resources/carried_data.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

std::vector<std::string> CarriedLines() { return Split(CarriedPlantTable(), "\r\n"); }

TEST(CarriedPlantTable, HasTheFixedShape) {
  const auto lines = CarriedLines();
  // A wrong count ends the test here, because the loop below uses the line index to read the
  // catalogue's records.
  ASSERT_EQ(lines.size(), 255u);
  EXPECT_FALSE(CarriedPlantTable().ends_with("\n")) << "no line break after the last line";
  const auto catalogue = LoadPlantCatalogue();
  const auto& rows = catalogue.Records();
  int zeroStart = 0, notSold = 0, trailingBlank = 0;
  std::set<std::string> plantIds, seedIds, names;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    // The part before '=' stays attached to the first piece, so 14 pieces mean 14 record fields,
    // the first being the plant number.
    EXPECT_EQ(Split(lines[i], "|").size(), 14u);
    const PlantRecord& r = rows[i];
    EXPECT_EQ(Split(r.stageMinutes, ",").size(), 4u);
    EXPECT_EQ(r.field5, "1");
    zeroStart += r.stageMinutes.starts_with("0,");
    notSold += r.shopFlag == "2";
    trailingBlank += r.level.ends_with(" ");
    plantIds.insert(r.plantId);
    seedIds.insert(r.seedId);
    names.insert(r.name);
  }
  EXPECT_EQ(zeroStart, 205);
  EXPECT_EQ(notSold, 234);
  EXPECT_EQ(trailingBlank, 57);
  EXPECT_EQ(plantIds.size(), 255u);
  EXPECT_EQ(seedIds.size(), 255u);
  EXPECT_EQ(names.size(), 255u);
}

TEST(CarriedPlantTable, KeysAndKnownLines) {
  const auto lines = CarriedLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string key = lines[i].substr(0, lines[i].find('='));
    const std::string expected = i < 245 ? std::to_string(i + 1) : i == 245 ? "139" : "0";
    EXPECT_EQ(key, expected) << "line " << i + 1;
  }
  const std::pair<int, const char*> known[] = {
      {1, "1=231|131|老虎花|2|1|1|20|0|0|1,3,6,10|18|10|50|0"},
      {2, "2=232|132|鸡冠花|2|1|1|3|0|0|1,3,5,8|18|10|1|0"},
      {3, "3=216|116|牵牛花|1|1|1|6|36|0|60,180,360,600|20|12|25|0"},
      {20, "20=230|130|蝴蝶兰|1|1|8|105|2000|0|1500,3240,5280,7680|50|30|70|30"},
      {21, "21=236|136|阳春花|2|1|50|20|0|0|10,20,40,60|40|24|300|0 "},
      {22, "22=240|140|四季五福花|2|1|4|8|0|0|0,120,360,600|22|16|30|0 "},
      {77, "77=36|36|免费玫瑰|2|1|1|0|0|0|5,10,20,30|40|10|8|0"},
      {92, "92=35|35|永恒爱恋|2|1|30|1000|0|0|420,1020,1800,3600|40|28|347|20"},
      {93, "93=550|550|四季红玫瑰|2|1|3|100|0|20|0,60,120,240|40|10|38|0"},
      {242, "242=699|699|彼岸永恒爱恋|2|1|125|1000|0|0|0,2220,4920,7800|40|28|1680|20"},
      {243, "243=237|137|丁香花|1|1|2|14|102|0|180,480,780,1140|24|14|30|4 "},
      {244, "244=238|138|芙蓉|1|1|3|35|500|0|420,960,1560,2280|35|21|42|15"},
      {245, "245=709|709|睡莲|2|1|1|20|0|0|180,480,780,1140|18|10|50|0"},
      {246, "139=700|139|千屈菜|1|1|1|58|999|0|180,480,780,4080|18|10|50|0"},
      {247, "0=702|702|水葫芦|2|1|1|20|0|0|180,480,780,1140|18|10|50|0"},
      {251, "0=296|196|紫藤花|2|1|1|20|0|0|180,480,780,1140|18|10|50|0"},
      {255, "0=707|707|水生鸢尾|2|1|1|20|0|0|180,480,780,1140|18|10|50|0"},
  };
  for (const auto& [line, text] : known) EXPECT_EQ(lines[line - 1], text) << "line " << line;
}

TEST(CarriedPlantTable, FamiliesFollowTheirRules) {
  const auto catalogue = LoadPlantCatalogue();
  const auto& rows = catalogue.Records();
  // The order of both lists is the order of the table, and the loops below compute positions from
  // it. The prefixes serve again for the rose variants.
  const char* prefixes[] = {"四季", "含羞", "百日", "流云", "霸王",
                            "羽衣", "厅香", "迷迭", "多情", "彼岸"};
  const char* flowers[] = {"五福花",   "快乐游",   "幸福花",   "国色天香", "白玉荷",
                           "垂丝海棠", "赤子之心", "金色阳光", "爱丽丝",   "洛拉多"};
  // Combined flowers, lines 22-76: the n-th prefix with the flowers from the n-th onward.
  std::size_t line = 21;
  // The first prefix takes ten flowers, the next nine, down to one, which makes 55 lines and
  // leaves the index at 76.
  for (int p = 0; p < 10; ++p) {
    for (int f = p; f < 10; ++f, ++line) {
      const PlantRecord& r = rows[line];
      const int id = 240 + static_cast<int>(line) - 21;
      EXPECT_EQ(r.plantId, std::to_string(id));
      EXPECT_EQ(r.seedId, std::to_string(id - 100));
      EXPECT_EQ(r.name, std::string(prefixes[p]) + flowers[f]);
      // The four fields are joined before comparing: flag 2, buy price 0, field9 0 and the level
      // with its trailing blank read as "2000 ".
      EXPECT_EQ(r.shopFlag + r.buyPrice + r.field9 + r.level,
                "200"
                "0 ");
    }
  }
  // Pins the end of the run: index 75 gives 240 + 75 - 21 = 294.
  EXPECT_EQ(rows[75].plantId, "294");
  // Rose variants, lines 93-242: the rose's prices and level, more charm and experience, and
  // a longer growth than the rose itself.
  for (int c = 0; c < 15; ++c) {
    const PlantRecord& rose = rows[77 + static_cast<std::size_t>(c)];
    for (int p = 0; p < 10; ++p) {
      const PlantRecord& v = rows[92 + static_cast<std::size_t>(10 * c + p)];
      SCOPED_TRACE(v.name);
      EXPECT_EQ(v.plantId, std::to_string(550 + 10 * c + p));
      // A rose variant uses one number for plant and seed, whereas a combined flower's seed number
      // is 100 below its plant number.
      EXPECT_EQ(v.seedId, v.plantId);
      EXPECT_EQ(v.name, prefixes[p] + rose.name);
      for (auto field :
           {&PlantRecord::shopFlag, &PlantRecord::sellPrice, &PlantRecord::buyPrice,
            &PlantRecord::field9, &PlantRecord::yield, &PlantRecord::field12, &PlantRecord::level})
        EXPECT_EQ(v.*field, rose.*field);
      // The fields are text, so they are converted before comparing; as text, "90" would rank
      // above "420".
      EXPECT_GT(TextToInt(v.charm), TextToInt(rose.charm));
      EXPECT_GT(TextToInt(v.experience), TextToInt(rose.experience));
      EXPECT_GT(TextToInt(v.RipenMinutes()), TextToInt(rose.RipenMinutes()));
    }
  }
}

TEST(PlantCatalogue, EndsWithBlankWitheredAndEmptyRecords) {
  const auto catalogue = LoadPlantCatalogue();
  const auto& rows = catalogue.Records();
  // The 255 lines of the table plus the three records added after them. Since they come last, they
  // do not shift the index of a table line.
  ASSERT_EQ(rows.size(), 258u);
  EXPECT_EQ(rows[255], PlantRecord{});
  EXPECT_EQ(rows[256], (PlantRecord{"50", "0", "枯萎", "2", "0", "0", "0", "0", "0", "0", "0", "0",
                                    "0", "0"}));
  EXPECT_EQ(rows[257], (PlantRecord{"51", "0", "空地", "2", "0", "0", "0", "0", "0", "0", "0", "0",
                                    "0", "0"}));
}

TEST(PlantCatalogue, Lookups) {
  struct Case {
    const char* key;
    int field;
    int mode;
    const char* expected;
  };
  // Fields 0 to 4 are name, other number, buy price, sell price and ripening time; mode 0 matches
  // plant numbers and mode 1 seed numbers. Keys are compared as text, so "0216" and "216 " find
  // nothing and come back unchanged. The empty key does find the blank record, which is why its
  // ripening time is "0" and not the key.
  const Case cases[] = {
      {"216", 0, 0, "牵牛花"}, {"216", 1, 0, "116"},     {"216", 2, 0, "36"},
      {"216", 3, 0, "6"},      {"216", 4, 0, "600"},     {"216", 5, 0, "216"},  // no such field
      {"216", -1, 0, "216"},   {"116", 0, 1, "牵牛花"},  {"116", 1, 1, "216"},
      {"116", 2, 1, "116"},  // prices are not served by seed number
      {"139", 0, 0, "139"},  // only a seed number
      {"139", 0, 1, "千屈菜"}, {"139", 1, 1, "700"},     {"700", 1, 0, "139"},
      {"700", 4, 0, "4080"},   {"50", 0, 0, "枯萎"},     {"51", 0, 0, "空地"},
      {"51", 4, 0, "0"},       {"237", 4, 0, "1140"},    {"699", 3, 0, "1000"},
      {"216 ", 0, 0, "216 "},  {"0216", 0, 0, "0216"},   {"216", 0, 2, "216"},  // unknown mode
      {"216", 0, -1, "216"},   {"", 0, 0, ""},                                  // the blank record
      {"", 1, 0, ""},          {"", 2, 0, ""},           {"", 3, 0, ""},
      {"", 4, 0, "0"},         {"99999", 3, 0, "99999"},
  };
  const auto catalogue = LoadPlantCatalogue();
  for (const auto& c : cases) {
    EXPECT_EQ(catalogue.Lookup(c.key, c.field, c.mode), c.expected)
        << "key \"" << c.key << "\" field " << c.field << " mode " << c.mode;
  }
}

TEST(PlantCatalogue, CarriedTableFieldsByName) {
  struct Case {
    // These functions take only the key and search the carried table. An unknown key comes back as
    // the answer, so a caller can't tell a miss from a hit without comparing the two.
    std::string (*field)(std::string_view);
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {PlantName, "217", "蒲公英"},        {PlantName, "99999", "99999"},
      {SeedOfPlant, "216", "116"},         {PlantBuyPrice, "216", "36"},
      {PlantSellPrice, "216", "6"},        {PlantRipenMinutes, "700", "4080"},
      {SeedName, "139", "千屈菜"},         {SeedName, "99999", "99999"},
      {PlantOfSeed, "139", "700"},         {PlantOfSeed, "99999", "99999"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.field(c.key), c.expected) << c.key;
}

TEST(PlantCatalogue, ToleratesMalformedText) {
  // The two line breaks at the end leave two empty lines, so the text counts as five lines, and
  // each becomes a record, even the one without '='. Dropping bad lines would shift the index of
  // those after them.
  const auto catalogue = PlantCatalogue::FromText("no equals\r\n=1|2\r\n5=9|8|x=y|z\r\n\r\n");
  const auto& rows = catalogue.Records();
  ASSERT_EQ(rows.size(), 5u + 3u);
  EXPECT_EQ(rows[0], PlantRecord{});
  EXPECT_EQ(rows[1].plantId, "1");
  EXPECT_EQ(rows[1].seedId, "2");
  EXPECT_EQ(rows[1].name, "");
  EXPECT_EQ(rows[2].name, "x") << "fields end at a second '='";
  EXPECT_EQ(rows[2].shopFlag, "");
  // Plant 9 has no growth stages, and its ripening time is then "0", not an empty text.
  EXPECT_EQ(catalogue.Lookup("9", PlantField::kRipenMinutes), "0");
  EXPECT_EQ(catalogue.Lookup("51"), "空地");
}

TEST(PlantCatalogue, ARepeatedNumberFindsItsFirstRecord) {
  // The second record can't be reached by plant number, since 7 stops at the first, but its own
  // seed number 4 still leads to it. In the same way seed 3 gives the first record, never the
  // third.
  const auto catalogue = PlantCatalogue::FromText("a=7|3|甲\r\nb=7|4|乙\r\nc=8|3|丙");
  EXPECT_EQ(catalogue.Lookup("7"), "甲");
  EXPECT_EQ(catalogue.Lookup("3", PlantField::kName, PlantMatch::kBySeedId), "甲");
  EXPECT_EQ(catalogue.Lookup("4", PlantField::kOtherId, PlantMatch::kBySeedId), "7");
  EXPECT_EQ(catalogue.FindByPlantId("8")->name, "丙");
  const PlantCatalogue copy = catalogue;  // a copy answers from its own records
  // Addresses are compared, not contents: a lookup index that still pointed into the source's
  // records would return an equal record at the wrong address.
  EXPECT_EQ(copy.FindByPlantId("7"), &copy.Records()[0]);
}

}  // namespace
}  // namespace floravin
