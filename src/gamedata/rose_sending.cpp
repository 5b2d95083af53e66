/*
 * Turns one wish to give roses into at most one server request and one activity-log line. The text
 * overload parses the target and hands it to the other one, which sorts it into blank, not a
 * number, or usable before anything is sent.
 */
#include "gamedata/rose_sending.h"

#include <string>

#include "gamedata/plant_catalogue.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"

namespace floravin {

void SendRoses(RunContext& session, std::string_view plantNumber, std::string_view count,
               std::string_view target) {
  SendRoses(session, plantNumber, count, AccountNumberOf(std::string(target)));
}

void SendRoses(RunContext& session, std::string_view plantNumber, std::string_view count,
               const AccountNumberText& target) {
  if (TrimBlanks(target.text).empty()) {
    // Nobody to send to is no failure: the run is told once.
    session.log.LogActivityOnce(kSendRosesBox, "自动送花: 未填写目标号码, 本次运行不送花");
    return;
  }
  // The text is not blank here but holds no account number, so the line quotes target.text as it
  // stands, untrimmed.
  if (!target.number) {
    // The line of a refused sending, without asking the server.
    std::string line = "赠送玫瑰给 ";
    line.append(target.text);
    line += " 失败!";
    session.log.LogActivity(line);
    return;
  }
  // From here on the parsed number replaces the typed text, so the request and either log line
  // carry the same digits.
  const std::string friendNumber = std::to_string(*target.number);
  std::string fields = "position=0&benew0908=1&sendcount=";
  fields.append(count);
  fields += "&rosetype=";
  fields.append(plantNumber);
  fields += "&frienduin=" + friendNumber;
  const GameAnswer answer = GameCall(session, "rosary0903_send", fields);
  std::string line;
  if (answer.Succeeded()) {
    line = "赠送 " + PlantName(plantNumber) + " 给 " + friendNumber + " ";
    line.append(count);
    line += " 朵!";
  } else {
    line = "赠送玫瑰给 " + friendNumber + " 失败!";
  }
  session.log.LogActivity(line);
}

}  // namespace floravin
