#pragma once
#include "net/NetworkManager.h"
#include "support/TestHttpServer.h"

// Stands in for the game server's user-data updates: each is answered with the values it sent,
// as the game server merges them, and counted in `count`. Points the client's requests at `http`.
template <class Counter>
void ServeEchoedUpdates(TestHttpServer& http, Counter& count) {
    http.server.Post("/game/reqUpdateUserData", [&count](const httplib::Request& req, httplib::Response& res) {
        ++count;
        res.set_content(req.get_param_value("PACKET"), "application/json");
    });
    http.Start();
    NetworkManager::Instance()->SetBaseURL(http.Url("/game"));
}
