/*
 * Checks that the port bus sends an access to the device mapped there, and that a machine's own
 * devices answer again after a reset. Probe devices record writes and echo the port number, so a
 * byte gone astray is seen; a port no device has taken reads 0xFF. The reset test compares a used
 * machine, port by port, with one just built.
 */
#include "pc/ports.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Remembers what reached it, and reads back the port's low byte.
struct Probe : pc::PortDevice {
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint8_t in8(uint16_t port) override { return uint8_t(port); }
    void out8(uint16_t port, uint8_t v) override { writes.emplace_back(port, v); }
};

TEST(Ports, EachPortReachesTheDeviceThatTookItAndNoOther) {
    pc::Ports bus;
    Probe a, b;
    bus.map(0x40, 0x43, a);
    bus.map(0x61, 0x61, b);
    EXPECT_EQ(bus.in8(0x40), 0x40);
    EXPECT_EQ(bus.in8(0x43), 0x43);
    EXPECT_EQ(bus.in8(0x61), 0x61);
    // The neighbours of both mapped ranges, then one port far from them and two past the bus's
    // end.
    for (uint16_t free_port : {0x3F, 0x44, 0x60, 0x62, 0x3DA, 0x400, 0xFFFF}) {
        EXPECT_EQ(bus.in8(free_port), 0xFF) << free_port;
        bus.out8(free_port, 1);
    }
    bus.out8(0x42, 7);
    bus.out8(0x61, 3);
    EXPECT_EQ(a.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x42, 7}}));
    EXPECT_EQ(b.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x61, 3}}));

    bus.clear();
    EXPECT_EQ(bus.in8(0x40), 0xFF);
}

TEST(Ports, TwoDevicesCannotShareAPort) {
    pc::Ports bus;
    Probe a, b;
    bus.map(0x40, 0x43, a);
    EXPECT_THROW(bus.map(0x43, 0x44, b), std::logic_error);
    EXPECT_THROW(bus.map(0x30, 0x40, b), std::logic_error);
    EXPECT_THROW(bus.map(0x3FF, 0x400, b), std::logic_error) << "past the bus's ports";
    // The refused range 0x43-0x44 must have left 0x44 free; a half-made mapping would make this
    // throw.
    bus.map(0x44, 0x44, b);
    EXPECT_EQ(bus.in8(0x44), 0x44);
}

// After a reset every device answers its ports again, and each is the new
// device: the VGA's attribute index and the CRT status count start over.
TEST(Ports, AResetMachinesDevicesAnswerTheirPortsAgain) {
    FakeHost host, fresh_host;
    pc::Machine m(host, test_config());
    m.out8(0x3C4, 2);
    m.out8(0x3C0, 0x05);
    for (int i = 0; i < 3; ++i) m.in8(0x3DA);
    m.out8(0x61, 0x01);
    m.reset(test_config());
    pc::Machine fresh(fresh_host, test_config());
    // Reading 0x3DA moves its state on, so both machines read the same ports in the same order;
    // the second 0x3DA compares the next step too.
    for (uint16_t port : {0x61, 0x3C0, 0x3C4, 0x3C5, 0x3BA, 0x3DA, 0x3DA}) {
        uint8_t got = m.in8(port), want = fresh.in8(port);
        EXPECT_EQ(got, want) << std::hex << port;
        EXPECT_NE(want, 0xFF) << std::hex << port;
    }
}

} // namespace
