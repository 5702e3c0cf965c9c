#pragma once
// Fills the client table of the JACK server named by JACK_DEFAULT_SERVER, as a machine with many
// JACK programs does: while it lives, no program can make a new client, so every listing of the
// ports fails. Freed when it goes.
#include <jack/jack.h>

#include <string>
#include <vector>

namespace ws::test {

class FullJackClientTable {
 public:
  FullJackClientTable() {
    for (;;) {
      jack_status_t status{};
      const std::string name = "waystation-filler-" + std::to_string(clients_.size());
      jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
      if (!client) break;
      clients_.push_back(client);
    }
  }
  ~FullJackClientTable() {
    for (jack_client_t* client : clients_) jack_client_close(client);
  }
  FullJackClientTable(const FullJackClientTable&) = delete;
  FullJackClientTable& operator=(const FullJackClientTable&) = delete;

  // How many clients it took to fill the table; 0 when no server answered.
  std::size_t Clients() const { return clients_.size(); }

 private:
  std::vector<jack_client_t*> clients_;
};

}  // namespace ws::test
