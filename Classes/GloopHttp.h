/// Ranking server client: posts a finished game's score and stores the rank the server answers.
///
/// One POST of a form to the ranking server's "/postranking" address and one JSON reply, through
/// the engine's asynchronous HTTP client. The exchange runs on the client's worker thread; the
/// reply, its profile write and the main menu's rank refresh run on the game thread.
#pragma once

#include <string>

#include "stage/ref.h"

namespace stage {
class HttpClient;
class HttpResponse;
}  // namespace stage

/// The one ranking client; created on first use and kept until the process ends.
class GloopHttp : public stage::Ref {
 public:
  /// The one instance; the first call creates it.
  static GloopHttp* sharedHttp();

  /// Posts `score` for the game mode `mode` (0 timed, 1 survival); returns at once, the
  /// answer arrives later through `onHttpRequestCompleted`.
  void callURL(int mode, int score);

  /// Handles one reply on the game thread: stores a valid rank in the profile, writes it, and
  /// refreshes the main menu's ranks when the menu is the running screen.
  void onHttpRequestCompleted(stage::HttpClient* sender, stage::HttpResponse* response);

  /// The form `callURL` posts: did=<encoded id>%2C1%2C<type>&gameType=1&type=<type>&score=<score>.
  static std::string buildForm(const std::string& deviceId, int mode, int score);

  /// Percent-encodes `text` for a form value: ASCII letters and digits stay, every other byte
  /// becomes %XX with upper-case hex digits.
  static std::string encodeFormValue(const std::string& text);

  /// Points the client at another ranking server address (a local server in tests or scripted
  /// runs); the build's setting is the default.
  void setServerUrl(const std::string& url);

  /// The address posts go to.
  const std::string& getServerUrl() const;

  /// The tag every ranking request carries to its reply.
  static constexpr const char* kRequestTag = "POST SCORE";

 private:
  GloopHttp();

  std::string serverUrl;
};
