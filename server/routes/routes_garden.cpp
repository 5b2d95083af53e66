// The gardens: the own garden and a friend's, and the work on their plots (harvest, steal,
// hoe, sow, care).
//
// A garden answer holds soilcount, servertime and one object per plot, soil1 to soilN. The
// client reads a plot object by searching each member's name in the object's text (blanks
// removed) and taking the value after the name's closing quote and colon up to the next
// ","; soiltype it reads seven bytes after the name, which the object {"t":kind,"n":name}
// as its value fits. So no member name may appear inside an earlier member, every member
// read is followed by a ",", and soilsate, which the client keeps with any quotes, is a bare
// number. The world's rules live in server/world/garden.h and garden_actions.h.
#include <string>

#include "server/routes/feature_routes.h"
#include "server/routes/world_change.h"
#include "server/world/date_time_text.h"
#include "server/world/friends.h"
#include "server/world/garden.h"
#include "server/world/garden_actions.h"

namespace floravin::server {
namespace {

constexpr std::string_view kNoSuchPlayer = "对方帐号不存在";
constexpr std::string_view kNotAFriend = "对方不是您的好友";
constexpr std::string_view kNoSuchAction = "操作类型不正确";

Answer PlotObject(const PlotView& plot) {
  Answer kind;
  kind.Number("t", plot.water ? 1 : 0).Text("n", plot.water ? "水地" : "土地");
  Answer object;
  object.Number("soilsate", plot.plotType)
      .Text("rosebegintime", LocalDateTimeText(plot.beginAt))
      .Number("rosestate", plot.stage)
      .Number("isnofood", plot.needs[static_cast<std::size_t>(Need::kPests)] ? 1 : 0)
      .Number("isnoshine", plot.needs[static_cast<std::size_t>(Need::kShade)] ? 1 : 0)
      .Number("isclutter", plot.needs[static_cast<std::size_t>(Need::kWeeds)] ? 1 : 0)
      .Number("gaincount", plot.crop)
      .Number("stealcount", plot.stolen)
      .Number("leftcount", plot.left)
      .Number("stealflag", plot.stealFlag)
      .Object("soiltype", kind);
  return object;
}

bool AddGarden(Database& db, std::int64_t owner, std::int64_t viewer, std::int64_t now,
               Answer& answer) {
  if (!PrepareGarden(db, owner, now)) return false;
  const std::vector<PlotView> plots = ViewGarden(db, owner, viewer, now);
  answer.Number("soilcount", static_cast<std::int64_t>(plots.size()))
      .Text("servertime", LocalDateTimeText(now));
  for (std::size_t i = 0; i < plots.size(); ++i) {
    answer.Object("soil" + std::to_string(i + 1), PlotObject(plots[i]));
  }
  return true;
}

// The garden owner a call names in frienduin, when the caller may visit that garden: an
// existing account that the caller lists as a friend. The caller's own number is allowed.
std::optional<std::int64_t> VisitedOwner(const Database& db, GameCall& call, std::string& refusal) {
  const auto owner = call.form.Int("frienduin");
  if (owner == call.uin) return owner;
  if (!owner || !call.server.world.FindAccount(*owner)) {
    refusal = kNoSuchPlayer;
    return std::nullopt;
  }
  if (!AreFriends(db, call.uin, *owner)) {
    refusal = kNotAFriend;
    return std::nullopt;
  }
  return owner;
}

std::int64_t Now(const GameCall& call) { return call.server.clock.UnixSeconds(); }

// The plot number of a call; 0 (no such plot) when it is missing.
std::int64_t PlotNo(const GameCall& call) { return call.form.Int("soilno").value_or(0); }

Answer OwnGarden(GameCall& call) {
  return ChangeWorld(call.server.world, [&](Database& db, std::string&, Answer& answer) {
    return AddGarden(db, call.uin, call.uin, Now(call), answer);
  });
}

Answer FriendGarden(GameCall& call) {
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    const auto owner = VisitedOwner(db, call, refusal);
    return owner && AddGarden(db, *owner, call.uin, Now(call), answer);
  });
}

Answer Harvest(GameCall& call) {
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    HarvestResult done;
    if (!HarvestPlot(db, call.uin, PlotNo(call), Now(call), refusal, done)) return false;
    answer.Number("igainrosetype", done.plant)
        .Number("igainrosecount", done.count)
        .Number("addcharm", done.charm)
        .Number("addexperice", done.experience)
        .Number("vegetablefruit" + std::to_string(done.plant), done.total);
    return true;
  });
}

Answer Steal(GameCall& call) {
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    const auto owner = VisitedOwner(db, call, refusal);
    StealResult done;
    if (!owner || !StealFromPlot(db, *owner, call.uin, PlotNo(call), Now(call), refusal, done)) {
      return false;
    }
    answer.Number("stealrosetype", done.plant).Number("stealcount", done.count);
    return true;
  });
}

Answer Hoe(GameCall& call) {
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    std::int64_t experience = 0;
    if (!HoePlot(db, call.uin, PlotNo(call), Now(call), refusal, experience)) return false;
    answer.Number("expericeadd", experience);
    return true;
  });
}

Answer Sow(GameCall& call) {
  const std::int64_t plant = call.form.Int("rosetype").value_or(0);
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    std::int64_t experience = 0;
    if (!SowPlot(db, call.uin, PlotNo(call), plant, Now(call), refusal, experience)) return false;
    answer.Number("addexperice", experience);
    return true;
  });
}

// actiontype 1 removes pests, 2 gives sunshine, 3 pulls weeds; on a friend's plot when the
// call names frienduin.
Answer Care(GameCall& call) {
  const auto action = call.form.Int("actiontype");
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    if (!action || *action < 1 || *action > static_cast<std::int64_t>(kNeedCount)) {
      refusal = kNoSuchAction;
      return false;
    }
    std::optional<std::int64_t> owner = call.uin;
    if (call.form.Has("frienduin")) owner = VisitedOwner(db, call, refusal);
    std::int64_t experience = 0;
    const Need need = kAllNeeds[static_cast<std::size_t>(*action - 1)];
    if (!owner ||
        !CareForPlot(db, *owner, call.uin, PlotNo(call), need, Now(call), refusal, experience)) {
      return false;
    }
    answer.Number("addexperice", experience);
    return true;
  });
}

}  // namespace

void RegisterGardenRoutes(RouteRegistry& routes) {
  routes.Game("/cgi-bin/rosary0908_get_plant_info_self", OwnGarden);
  routes.Game("/cgi-bin/rosary0908_get_plant_info_friend", FriendGarden);
  routes.Game("/cgi-bin/rosary0904_gain", Harvest);
  routes.Game("/cgi-bin/rosary0904_steal", Steal);
  routes.Game("/cgi-bin/rosary0904_hoe", Hoe);
  routes.Game("/cgi-bin/rosary0904_soil_plant_rose", Sow);
  routes.Game("/cgi-bin/rosary0904_plant_action", Care);
}

}  // namespace floravin::server
