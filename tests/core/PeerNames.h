// The scripted peer's names (PtyPeer.h) as the wire tests of the core use
// them, unqualified.
#pragma once

#include "PtyPeer.h"

using zrtest::Bytes;
using zrtest::Concat;
using zrtest::FrameOf;
using zrtest::HostEvent;
using zrtest::kACK;
using zrtest::kENQ;
using zrtest::kNAK;
using zrtest::Printable;
using zrtest::PtyPeer;
using zrtest::ScriptHandler;
using zrtest::ToBytes;
using Kind = zrtest::HostEvent::Kind;
