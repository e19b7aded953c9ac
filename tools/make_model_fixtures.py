#!/usr/bin/python3
"""Writes tiny ONNX model fixtures for the local-model tests.

usage: make_model_fixtures.py OUT_DIR

OUT_DIR/reranker/   model.onnx (cross-encoder), wrong_inputs.onnx, tokenizer.json
OUT_DIR/qwen/       llmmodel.onnx (decoder), visionmodel.onnx, tokenizer.json

Cross-encoder: logits[0][0] = sum over the pair's tokens of WEIGHTS[id]
(masked), so a test can predict every score from the words it uses.

Decoder: follows the language model's graph contract (inputs_embeds,
attention_mask, position_ids, 28 layers of past keys and values in; logits
and 28 layers of present keys and values out). The next token is read from
the embedding of the current token: dimensions 0..4 hold base-16 digits
(value + 8) of the next id, so the embedding files written by a test decide
the whole generated sequence. A zero embedding gives an id past the
vocabulary, whose nearest id is 151645 (end of turn). The present cache is
the past cache with the new token's first 256 embedding values appended.
When the attention mask length is not past + new, or a position id is not
the token's position, the chosen id jumps past the vocabulary too, so a
wrongly fed decoder ends its stream at once.
"""
import json
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 17)]
VOCAB = 151646          # ids 0..151645
HIDDEN = 1536
LAYERS = 28
HEADS = 2
HEAD_DIM = 128

# Cross-encoder vocabulary and the weight each token adds to the logit.
RERANK_WORDS = [
    ("[PAD]", 0.0), ("[UNK]", 0.0), ("</s>", 0.0), ("zero", 0.0),
    ("alpha", 1.0), ("beta", 2.0), ("gamma", -1.0), ("nan", float("nan")),
    ("inf", float("inf")), ("sink", -100.0), ("capex", 0.5), ("pledge", 0.25),
]
BOOM_ID = 999  # a vocabulary entry past the weight table: its run fails


def save(model, path):
    onnx.checker.check_model(model)
    onnx.save(model, path)


def reranker_graph(extra_input):
    weights = np.array([w for _, w in RERANK_WORDS], dtype=np.float32)
    nodes = [
        helper.make_node("Gather", ["weights", "input_ids"], ["w"], axis=0),
        helper.make_node("Cast", ["attention_mask"], ["maskf"], to=TensorProto.FLOAT),
        helper.make_node("Mul", ["w", "maskf"], ["wm"]),
        helper.make_node("ReduceSum", ["wm", "axes"], ["logits"], keepdims=1),
    ]
    inputs = [
        helper.make_tensor_value_info("input_ids", TensorProto.INT64, [1, "n"]),
        helper.make_tensor_value_info("attention_mask", TensorProto.INT64, [1, "n"]),
    ]
    if extra_input:
        inputs.append(helper.make_tensor_value_info("token_type_ids", TensorProto.INT64, [1, "n"]))
        nodes.append(helper.make_node("Identity", ["token_type_ids"], ["token_types_out"]))
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, 1])]
    if extra_input:
        outputs.append(helper.make_tensor_value_info("token_types_out", TensorProto.INT64, [1, "n"]))
    inits = [numpy_helper.from_array(weights, "weights"),
             numpy_helper.from_array(np.array([1], dtype=np.int64), "axes")]
    graph = helper.make_graph(nodes, "cross_encoder", inputs, outputs, inits)
    return helper.make_model(graph, opset_imports=OPSET, ir_version=8)


def reranker_tokenizer():
    vocab = {w: i for i, (w, _) in enumerate(RERANK_WORDS)}
    vocab["boom"] = BOOM_ID
    return {
        "version": "1.0",
        "truncation": None,
        "padding": None,
        "added_tokens": [{"id": 2, "content": "</s>", "single_word": False, "lstrip": False, "rstrip": False,
                          "normalized": False, "special": True}],
        "normalizer": None,
        "pre_tokenizer": {"type": "Whitespace"},
        "post_processor": None,
        "decoder": None,
        "model": {"type": "WordPiece", "unk_token": "[UNK]", "continuing_subword_prefix": "##",
                  "max_input_chars_per_word": 100, "vocab": vocab},
    }


def byte_symbols():
    """GPT-2's printable stand-in for each byte value."""
    printable = list(range(ord("!"), ord("~") + 1)) + list(range(ord("¡"), ord("¬") + 1)) + \
        list(range(ord("®"), ord("ÿ") + 1))
    chars = printable[:]
    n = 0
    for b in range(256):
        if b not in printable:
            printable.append(b)
            chars.append(256 + n)
            n += 1
    return {b: chr(c) for b, c in zip(printable, chars)}


def qwen_tokenizer():
    sym = byte_symbols()
    vocab = {sym[b]: b for b in range(256)}  # id of a single-byte token = the byte value
    merges = [("h", "e"), ("l", "l"), ("he", "ll"), ("hell", "o")]
    next_id = 256
    for a, b in merges:
        vocab[a + b] = next_id
        next_id += 1
    specials = [(151643, "<|endoftext|>"), (151644, "<|im_start|>"), (151645, "<|im_end|>")]
    # Added tokens take their ids from the vocabulary when it holds them
    # (otherwise they would be numbered after the vocabulary).
    vocab.update({c: i for i, c in specials})
    return {
        "version": "1.0",
        "truncation": None,
        "padding": None,
        "added_tokens": [{"id": i, "content": c, "single_word": False, "lstrip": False, "rstrip": False,
                          "normalized": False, "special": True} for i, c in specials],
        "normalizer": None,
        "pre_tokenizer": {"type": "ByteLevel", "add_prefix_space": False, "trim_offsets": True, "use_regex": True},
        "post_processor": None,
        "decoder": {"type": "ByteLevel", "add_prefix_space": True, "trim_offsets": True, "use_regex": True},
        "model": {"type": "BPE", "dropout": None, "unk_token": None, "continuing_subword_prefix": None,
                  "end_of_word_suffix": None, "fuse_unk": False, "byte_fallback": False, "ignore_merges": False,
                  "vocab": vocab, "merges": [a + " " + b for a, b in merges]},
    }


def i64(name, values):
    return numpy_helper.from_array(np.array(values, dtype=np.int64), name)


def decoder_graph():
    nodes = []
    inits = [
        i64("zero1", [0]), i64("five1", [5]), i64("k256", [256]), i64("axis2", [2]), i64("one1", [1]),
        i64("minus1", [-1]), i64("kv_shape", [1, -1, HEADS, HEAD_DIM]), i64("k0", 0), i64("k1", 1),
        numpy_helper.from_array(np.array([[1.0], [16.0], [256.0], [4096.0], [65536.0]], dtype=np.float32), "digits"),
        numpy_helper.from_array(np.array(8.0, dtype=np.float32), "eight"),
        numpy_helper.from_array(np.array(1.0e7, dtype=np.float32), "jump"),
        numpy_helper.from_array(np.arange(VOCAB, dtype=np.float32), "ids"),
    ]
    n = helper.make_node
    # Next id from the first five embedding values of every position: [1, s, 1].
    nodes += [
        n("Slice", ["inputs_embeds", "zero1", "five1", "axis2"], ["digits_in"]),
        n("Add", ["digits_in", "eight"], ["digit_vals"]),
        n("MatMul", ["digit_vals", "digits"], ["target_raw"]),
    ]
    # Consistency of the mask and positions with the cache length.
    nodes += [
        n("Shape", ["past_key_values.0.key"], ["past_shape"]),
        n("Gather", ["past_shape", "k_two"], ["past_len"], axis=0),
        n("Shape", ["inputs_embeds"], ["emb_shape"]),
        n("Gather", ["emb_shape", "k1"], ["new_len"], axis=0),
        n("Add", ["past_len", "new_len"], ["total_len"]),
        n("Shape", ["attention_mask"], ["mask_shape"]),
        n("Gather", ["mask_shape", "k1"], ["mask_len"], axis=0),
        n("Sub", ["mask_len", "total_len"], ["mask_diff"]),
        n("Abs", ["mask_diff"], ["mask_err"]),
        n("Range", ["past_len", "total_len", "k1"], ["expected_pos"]),
        n("Sub", ["position_ids", "expected_pos"], ["pos_diff"]),
        n("Abs", ["pos_diff"], ["pos_abs"]),
        n("ReduceSum", ["pos_abs"], ["pos_err"], keepdims=0),
        n("Add", ["pos_err", "mask_err"], ["err_i"]),
        n("Cast", ["err_i"], ["err_f"], to=TensorProto.FLOAT),
        n("Mul", ["err_f", "jump"], ["err_jump"]),
        n("Add", ["target_raw", "err_jump"], ["target"]),
        n("Sub", ["ids", "target"], ["dist"]),
        n("Abs", ["dist"], ["adist"]),
        n("Neg", ["adist"], ["logits"]),
    ]
    inits.append(i64("k_two", 2))
    # New cache entries from the first 256 embedding values: [1, 2, s, 128].
    nodes += [
        n("Slice", ["inputs_embeds", "zero1", "k256", "axis2"], ["kv_flat"]),
        n("Reshape", ["kv_flat", "kv_shape"], ["kv_bshd"]),
        n("Transpose", ["kv_bshd"], ["kv_new"], perm=[0, 2, 1, 3]),
    ]
    inputs = [
        helper.make_tensor_value_info("inputs_embeds", TensorProto.FLOAT, [1, "s", HIDDEN]),
        helper.make_tensor_value_info("attention_mask", TensorProto.INT64, [1, "t"]),
        helper.make_tensor_value_info("position_ids", TensorProto.INT64, [3, 1, "s"]),
    ]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "s", VOCAB])]
    for i in range(LAYERS):
        for kv in ("key", "value"):
            past, present = f"past_key_values.{i}.{kv}", f"present.{i}.{kv}"
            inputs.append(helper.make_tensor_value_info(past, TensorProto.FLOAT, [1, HEADS, "p", HEAD_DIM]))
            outputs.append(helper.make_tensor_value_info(present, TensorProto.FLOAT, [1, HEADS, "q", HEAD_DIM]))
            nodes.append(n("Concat", [past, "kv_new"], [present], axis=2))
    graph = helper.make_graph(nodes, "decoder", inputs, outputs, inits)
    return helper.make_model(graph, opset_imports=OPSET, ir_version=8)


def vision_graph():
    graph = helper.make_graph(
        [helper.make_node("Identity", ["pixel_values"], ["image_embeds"])], "vision",
        [helper.make_tensor_value_info("pixel_values", TensorProto.FLOAT, [1, 3])],
        [helper.make_tensor_value_info("image_embeds", TensorProto.FLOAT, [1, 3])])
    return helper.make_model(graph, opset_imports=OPSET, ir_version=8)


def main():
    out = sys.argv[1]
    rr, qw = os.path.join(out, "reranker"), os.path.join(out, "qwen")
    os.makedirs(rr, exist_ok=True)
    os.makedirs(qw, exist_ok=True)
    save(reranker_graph(False), os.path.join(rr, "model.onnx"))
    save(reranker_graph(True), os.path.join(rr, "wrong_inputs.onnx"))
    with open(os.path.join(rr, "tokenizer.json"), "w", encoding="utf-8") as f:
        json.dump(reranker_tokenizer(), f, ensure_ascii=False)
    save(decoder_graph(), os.path.join(qw, "llmmodel.onnx"))
    save(vision_graph(), os.path.join(qw, "visionmodel.onnx"))
    with open(os.path.join(qw, "tokenizer.json"), "w", encoding="utf-8") as f:
        json.dump(qwen_tokenizer(), f, ensure_ascii=False)


if __name__ == "__main__":
    main()
