#include "GloopHttp.h"

#include <json/json.h>

#include <cstring>
#include <vector>

#include "GloopHost.h"
#include "GloopJson.h"
#include "GloopMenu.h"
#include "GloopRankLayer.h"
#include "GloopUser.h"
#include "gloop/settings.h"
#include "stage/director.h"
#include "stage/net/http_client.h"
#include "stage/log.h"
#include "stage/scene.h"

namespace {

/// True for a JSON integer literal that fits 32 bits (a real such as 2.0 is not one).
bool isInt32(const Json::Value& value) {
  return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt();
}

/// The ranking type a reply names: the integers 2 and 3 name themselves, anything else
/// (absent, a text "2", 2.0, true) is type 1.
int rankingType(const Json::Value& type) {
  if (!isInt32(type)) return 1;
  const int value = type.asInt();
  return value == 2 || value == 3 ? value : 1;
}

/// The identifier cut to what tells devices apart in a log without giving one away: the first
/// four characters of a long identifier, nothing of a short one.
std::string maskedIdentifier(const std::string& id) {
  constexpr size_t kShown = 4;
  constexpr size_t kShortest = 12;  // below this, four characters would be too much of it
  return (id.size() >= kShortest ? id.substr(0, kShown) : std::string()) + "****";
}

}  // namespace

GloopHttp* GloopHttp::sharedHttp() {
  // Kept until the process ends: a reply may still be in flight at any time.
  static GloopHttp* instance = new GloopHttp();
  return instance;
}

GloopHttp::GloopHttp() : serverUrl(gloop::settings::kRankingUrl) {}

void GloopHttp::setServerUrl(const std::string& url) { serverUrl = url; }

const std::string& GloopHttp::getServerUrl() const { return serverUrl; }

std::string GloopHttp::encodeFormValue(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool plain =
        (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string GloopHttp::buildForm(const std::string& deviceId, int mode, int score) {
  const std::string type = std::to_string(mode + 1);
  // "%2C" is an encoded comma: the server splits `did` into device, game and ranking type.
  return "did=" + encodeFormValue(deviceId) + "%2C1%2C" + type + "&gameType=1&type=" + type +
         "&score=" + std::to_string(score);
}

void GloopHttp::callURL(int mode, int score) {
  stage::HttpRequest* request = stage::HttpRequest::create();
  request->setUrl(serverUrl);
  request->setRequestType(stage::HttpRequest::Type::Post);
  request->setResponseCallback([this](stage::HttpClient* sender, stage::HttpResponse* response) {
    onHttpRequestCompleted(sender, response);
  });

  const std::string deviceId = getDeviceID();
  const std::string form = buildForm(deviceId, mode, score);
  request->setRequestData(form.data(), form.size());
  request->setTag(kRequestTag);
  // The device identifier is personal data, and logs end up in logcat and bug reports: the
  // logged form carries it masked.
  const std::string encodedId = encodeFormValue(deviceId);
  std::string logged = form;
  logged.replace(std::strlen("did="), encodedId.size(), maskedIdentifier(encodedId));
  stage::log("POSTING SCORE %s", logged.c_str());

  // The client holds its own reference until the reply is delivered.
  stage::HttpClient::getInstance()->send(request);
}

void GloopHttp::onHttpRequestCompleted(stage::HttpClient* /*sender*/, stage::HttpResponse* response) {
  if (response == nullptr) return;

  const stage::HttpRequest* request = response->getHttpRequest();
  if (request != nullptr && !request->getTag().empty()) stage::log("%s completed", request->getTag().c_str());
  stage::log("response code: %d", static_cast<int>(response->getResponseCode()));

  if (!response->isSucceed()) {
    stage::log("response failed");
    stage::log("error buffer: %s", response->getErrorBuffer().c_str());
    return;
  }

  const std::vector<char>& data = response->getResponseData();
  const std::string body(data.begin(), data.end());
  stage::log("===");
  // The body is the server's text: never a format.
  stage::logText(stage::LogLevel::Debug, "", body);

  // The house reader: jsoncpp's own throws on a reply nested deeper than its stack limit.
  Json::Value root;
  std::string errors;
  if (!GloopJson::parse(body, root, errors)) {
    // What a broken reply held before the error (a cut-off body, say) is no answer to trust.
    STAGE_ASSERT(false, "Json::Reader Parse error!");
    return;
  }

  // Member access on a non-object would throw inside jsoncpp; such a reply simply has no status.
  if (!root.isObject()) return;
  const Json::Value& status = root["status"];
  if (!status.isString() || status.asString() != "success") return;

  // isInt holds for integers and for reals of integral value inside 32 bits: exactly the ranks
  // asInt converts without throwing. Any other rank (a text, true, 15.5, 2^31) is no rank.
  const Json::Value& rankValue = root["rank"];
  if (!rankValue.isInt()) {
    stage::log("ranking reply without an integral rank: nothing stored");
    return;
  }
  GloopUser* user = GloopUser::sharedUser();
  user->rankOf(rankingType(root["type"])) = rankValue.asInt();
  user->writeFile();

  stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
  auto* screen = scene != nullptr ? dynamic_cast<GloopRankLayer*>(scene->getChildByTag(0)) : nullptr;
  if (screen == nullptr) {
    stage::log("Cannot find GloopRankLayer. Stopping setRank");
    return;
  }
  if (auto* menu = dynamic_cast<GloopMenu*>(screen)) menu->setRank();
}
