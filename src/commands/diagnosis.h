// Card diagnosis: the user's default model reviews a card from a prompt the page composed.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velmora {

class DbState;
class Router;

// Chooses the default model under the lock, releases it, then posts one non-streamed request and
// returns choices[0].message.content exactly as received. Never touches the stop flag; no
// time-out but the transport's limit on connecting; nothing is logged, written or retried, and no
// error text holds the key or the body.
std::expected<std::string, std::string> diagnose_card(DbState& db, std::string_view messages_json);

void register_diagnosis_commands(Router& router);

}  // namespace velmora
