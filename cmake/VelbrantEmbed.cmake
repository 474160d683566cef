# vb_embed_forms(target file...) is defined here by the form-file layer.
