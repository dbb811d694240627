// What one guest store costs under unicorn, by the page it writes to. unicorn looks for
// self-modifying code on every store to RAM, and the look walks every translated block of the page
// written: a store into a page that holds the running code costs far more than one into a page that
// holds none. The emulated PC loads the program so that the viewer's variables and stack have a page
// without its code (pc::programSegmentNumber); what a store still costs there, paid by every push,
// call and variable the fixed part writes, bounds how fast the x86 runner can be.
//
// A small real-mode loop runs at 1000:0000: `jumps` short jumps (each ends a translated block, so
// the code page holds that many blocks), then `stores` word stores through DI, then the count.
// It runs with no stores, with the stores into the code's own page and with them into a page
// without code; each store's price is the run's time less the run without stores.

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t codeAddress = 0x10000;  // 1000:0000
constexpr uint32_t memorySize = 0x10000;
constexpr uint16_t addressInCodePage = 0x0F00;
constexpr uint16_t addressInOtherPage = 0x2000;
constexpr int jumps = 200;
constexpr int storesPerPass = 16;
constexpr uint16_t passes = 20000;

void putWord(std::vector<uint8_t>& code, uint16_t value) {
    code.push_back(static_cast<uint8_t>(value));
    code.push_back(static_cast<uint8_t>(value >> 8));
}

std::vector<uint8_t> loopCode(int stores, uint16_t target) {
    std::vector<uint8_t> code;
    code.push_back(0xB9);  // mov cx, passes
    putWord(code, passes);
    code.push_back(0xBF);  // mov di, target
    putWord(code, target);
    const size_t top = code.size();
    for (int jump = 0; jump < jumps; ++jump)
        code.insert(code.end(), {0xEB, 0x00});  // jmp short to the next instruction
    for (int store = 0; store < stores; ++store)
        code.insert(code.end(), {0x89, 0x05});  // mov [di], ax
    code.push_back(0x49);                       // dec cx
    code.insert(code.end(), {0x74, 0x03});      // jz over the jump back
    code.push_back(0xE9);                       // jmp near top
    putWord(code, static_cast<uint16_t>(top - (code.size() + 2)));
    code.push_back(0xF4);  // hlt: the run ends
    return code;
}

// Processor seconds for one run of the loop, or a negative number when unicorn fails.
double run(int stores, uint16_t target) {
    uc_engine* engine = nullptr;
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &engine) != UC_ERR_OK)
        return -1;
    std::vector<uint8_t> memory(memorySize);
    std::vector<uint8_t> code = loopCode(stores, target);
    std::copy(code.begin(), code.end(), memory.begin());
    uint64_t segment = codeAddress / 16;
    bool ready = uc_mem_map_ptr(engine, codeAddress, memory.size(), UC_PROT_ALL, memory.data()) == UC_ERR_OK &&
                 uc_reg_write(engine, UC_X86_REG_CS, &segment) == UC_ERR_OK &&
                 uc_reg_write(engine, UC_X86_REG_DS, &segment) == UC_ERR_OK;
    std::clock_t start = std::clock();
    bool ran = ready && uc_emu_start(engine, codeAddress, 0xFFFFFFFF, 0, 0) == UC_ERR_OK;
    double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    uc_close(engine);
    return ran ? seconds : -1;
}

}  // namespace

int main() {
    double without = run(0, addressInOtherPage);
    double codePage = run(storesPerPass, addressInCodePage);
    double otherPage = run(storesPerPass, addressInOtherPage);
    if (without < 0 || codePage < 0 || otherPage < 0) {
        std::printf("store cost: unicorn did not run the loop\n");
        return 1;
    }
    double stores = static_cast<double>(storesPerPass) * passes;
    double inCodePage = (codePage - without) / stores * 1e9;
    double inOtherPage = (otherPage - without) / stores * 1e9;
    double perJump = without / (static_cast<double>(jumps) * passes) * 1e9;
    std::printf("unicorn, one guest store beside %d translated blocks of a page (one jump costs %.0f ns):\n", jumps,
                perJump);
    std::printf("  into that page %8.0f ns   into a page without code %8.0f ns   ratio %.0fx\n", inCodePage,
                inOtherPage, inOtherPage > 0 ? inCodePage / inOtherPage : 0.0);
    return 0;
}
