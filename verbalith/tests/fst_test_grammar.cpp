// Built as C++17, with the transducer library's headers (see grammar.hpp).
#include "verbalith/tests/fst_test_grammar.hpp"

#include <zlib.h>

#include <fst/arcsort.h>

#include <algorithm>
#include <sstream>

#include "verbalith/fst/grammar_impl.hpp"

namespace verbalith::fst::testing {

Grammar grammarOf(const std::vector<Rewrite>& rewrites) {
    Transducer grammar;
    const Arc::StateId start = grammar.AddState();
    grammar.SetStart(start);
    for (const Rewrite& r : rewrites) {
        const std::size_t length = std::max(r.input.size(), r.output.size());
        Arc::StateId from = start;
        for (std::size_t i = 0; i < length; ++i) {
            const Arc::StateId to = grammar.AddState();
            const int in = i < r.input.size() ? static_cast<unsigned char>(r.input[i]) : 0;
            const int out = i < r.output.size() ? static_cast<unsigned char>(r.output[i]) : 0;
            grammar.AddArc(from, Arc(in, out, i == 0 ? r.weight : 0.0f, to));
            from = to;
        }
        grammar.SetFinal(from, 0.0f);
    }
    ::fst::ArcSort(&grammar, ::fst::ILabelCompare<Arc>());
    return makeGrammar(std::move(grammar));
}

Grammar singleArc(int input, int output) {
    Transducer grammar;
    grammar.AddState();
    grammar.AddState();
    grammar.SetStart(0);
    grammar.SetFinal(1, 0.0f);
    grammar.AddArc(0, Arc(input, output, 0.0f, 1));
    return makeGrammar(std::move(grammar));
}

namespace {

// Appends a path from `from` that reads `input` and writes `output`; returns its end.
Arc::StateId appendPath(Transducer& t, Arc::StateId from, const std::string& input, const std::string& output) {
    const std::size_t length = std::max(input.size(), output.size());
    for (std::size_t i = 0; i < length; ++i) {
        const Arc::StateId to = t.AddState();
        const int in = i < input.size() ? static_cast<unsigned char>(input[i]) : 0;
        const int out = i < output.size() ? static_cast<unsigned char>(output[i]) : 0;
        t.AddArc(from, Arc(in, out, 0.0f, to));
        from = to;
    }
    return from;
}

}  // namespace

Grammar wrapper(const std::string& inputPrefix, const std::string& outputPrefix, const std::string& inputSuffix,
                const std::string& outputSuffix) {
    Transducer t;
    const Arc::StateId start = t.AddState();
    t.SetStart(start);
    const Arc::StateId loop = appendPath(t, start, inputPrefix, outputPrefix);
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != ' ') t.AddArc(loop, Arc(byte, byte, 0.0f, loop));
    }
    t.SetFinal(appendPath(t, loop, inputSuffix, outputSuffix), 0.0f);
    ::fst::ArcSort(&t, ::fst::ILabelCompare<Arc>());
    return makeGrammar(std::move(t));
}

std::string openfstBytes(const Grammar& grammar) {
    std::ostringstream out;
    grammar.impl().transducer.Write(out, ::fst::FstWriteOptions("test"));
    return out.str();
}

std::string describe(const Grammar& grammar) {
    const Transducer& t = grammar.impl().transducer;
    std::ostringstream out;
    out << "start " << t.Start() << "\n";
    for (Arc::StateId s = 0; s < t.NumStates(); ++s) {
        out << s << " final " << t.Final(s).Value() << ":";
        for (::fst::ArcIterator<Transducer> arcs(t, s); !arcs.Done(); arcs.Next()) {
            const Arc& a = arcs.Value();
            out << " " << a.ilabel << "/" << a.olabel << "/" << a.weight.Value() << "->" << a.nextstate;
        }
        out << "\n";
    }
    return out.str();
}

std::string gzipped(const std::string& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace verbalith::fst::testing
