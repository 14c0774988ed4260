#!/usr/bin/env python3
"""A stand-in community skin site on 127.0.0.1 for the wardrobe checks.

  plaza_site.py PORTFILE LOG   listens on a free port, writes it to PORTFILE, logs each path to LOG

It knows one skin code (PL2D-SITE01, a pale cat) and one accessory code (PLA-SITEHAT, a magenta
hat made of primitives), answers 404 for everything else, and lets pages of any origin read its
answers.
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SKIN = {
    "ok": True,
    "item": {
        "shortCode": "PL2D-SITE01",
        "id": "site-cat",
        "title": "站点小白猫",
        "author": "e2e",
        "skin": {"furColor": "#f4f1ea", "eyeColorTop": "#5bb4f0", "eyeColorBottom": "#2d79c7"},
        "accessories": {"headTop": None, "face": None, "neck": None},
    },
}

HAT = {
    "ok": True,
    "item": {
        "shortCode": "PLA-SITEHAT",
        "id": "site-hat",
        "title": "站点洋红帽",
        "accessory": {
            "slot": "headTop",
            "mode": "procedural_3d",
            "procedural3d": {
                "primitives": [
                    {"shape": "cylinder", "color": "#ff00ff", "pos": [0, 0.08, 0], "scale": [0.5, 0.06, 0.5]},
                    {"shape": "cylinder", "color": "#ff00ff", "pos": [0, 0.22, 0], "scale": [0.3, 0.28, 0.3]},
                ]
            },
        },
    },
}


class Site(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + "\n")
        if self.path == "/skins/api/skins/code/PL2D-SITE01":
            self.answer(200, SKIN)
        elif self.path == "/api/v1/accessories/code/PLA-SITEHAT":
            self.answer(200, HAT)
        else:
            self.answer(404, {"ok": False})


server = ThreadingHTTPServer(("127.0.0.1", 0), Site)
with open(sys.argv[1] + ".part", "w") as f:
    f.write(str(server.server_address[1]))
import os

os.rename(sys.argv[1] + ".part", sys.argv[1])
server.serve_forever()
