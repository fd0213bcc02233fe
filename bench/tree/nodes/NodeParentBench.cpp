// Appending children to one folder through the tree handler, as commands
// that make one sequence after another do: each step adds one new item as
// the folder's last child (linked after the one that was last), then the
// new child's parent is asked for, as the engine asks for a new object's
// folder. The tree's classes and document type are those of the fuzz
// targets that build trees. The reference is the same program built
// before nodes kept their last child, run alternately on the same core.
//
// Rows (n appends to an empty folder; counter child: mean time of one
// append and its parent question):
//   Append/<n>          one command per append;
//   AppendInOne/<n>     all n appends in one command, as a command making
//                       many sequences at once does.
// The time per child must not grow with n.
// Run: bench_tree_NodeParentBench [--benchmark_filter=...]

#include "foundation/text/AKString.h"
#include "tests/fuzz/FuzzTreeClasses.h"
#include "tree/AKTree.h"
#include "tree/handler/AKTreeHandler.h"
#include "tree/history/QVCommandInfo.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QVCommandInfo const& NewItemCommand()
{
    static QVCommandInfo const sCommand(1, AKString("New Item"));
    return sCommand;
}

// A tree holding one folder under its root, with a handler whose history is open.
struct Document {
    Document() : tree(kAKTreeOptionDeferredDelete)
    {
        if (tree.InitDefault(kFuzzDocumentType) != 0)
            return;
        handler = std::make_unique<AKTreeHandler>(&tree);
        AKObject* made = AKNew<FuzzFolder>("%s", "");
        if (handler->ReopenHistory() != 0 || handler->DoEasyStart(NewItemCommand(), nullptr) != 0)
            return;
        int const status = handler->DoEasyAddNewObject(&made, tree.GetRootNode()->GetObject(), kAKLinkModeLastChildren);
        handler->DoEasyEnd();
        folder = status == 0 ? made : nullptr;
    }
    ~Document() { handler.reset(); }

    AKTree tree;
    std::unique_ptr<AKTreeHandler> handler;
    AKObject* folder = nullptr;
};

void Run(benchmark::State& state, bool oneCommand)
{
    FuzzTreeSetUp();
    auto const count = static_cast<unsigned int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>();
        state.ResumeTiming();
        if (document->folder == nullptr) {
            state.SkipWithError("no folder");
            break;
        }
        AKTreeHandler& handler = *document->handler;
        AKNode* const folderNode = document->folder->GetNodeOwner();
        if (oneCommand)
            handler.DoEasyStart(NewItemCommand(), nullptr);
        for (unsigned int i = 0; i < count; ++i) {
            AKObject* child = AKNew<FuzzItem>("%s", "");
            if (!oneCommand)
                handler.DoEasyStart(NewItemCommand(), nullptr);
            int const status = handler.DoEasyAddNewObject(&child, document->folder, kAKLinkModeLastChildren);
            if (!oneCommand)
                handler.DoEasyEnd();
            if (status != 0 || child->GetNodeOwner()->Parent() != folderNode) {
                state.SkipWithError("append failed");
                break;
            }
        }
        if (oneCommand)
            handler.DoEasyEnd();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["child"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

void Append(benchmark::State& state) { Run(state, false); }
void AppendInOne(benchmark::State& state) { Run(state, true); }

BENCHMARK(Append)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendInOne)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
